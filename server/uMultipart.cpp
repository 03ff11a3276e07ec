/*
 * Splits a multipart/form-data body into its named fields. ParseMultipart takes the boundary from
 * the content type, then goes from delimiter to delimiter, reading each part's headers for its
 * names and copying the bytes after them as the value. It is all or nothing: a part that does not
 * fit makes the whole result empty.
 */
#include "server/uMultipart.h"

#include <algorithm>
#include <cctype>

namespace {

// The cast to unsigned char matters, since tolower is undefined for negative values.
std::string Lower(std::string Text) {
  std::transform(Text.begin(), Text.end(), Text.begin(),
                 [](unsigned char C) { return char(std::tolower(C)); });
  return Text;
}

// The value of Name="..." or Name=token within a header line's parameters.
std::optional<std::string> Parameter(const std::string& Line, const std::string& Name) {
  // The name is looked up in the lowered copy, so Name must be in lower case; the value is cut
  // from Line at the same offsets and keeps its case.
  const std::string Lowered = Lower(Line);
  for (size_t At = Lowered.find(Name + "="); At != std::string::npos;
       At = Lowered.find(Name + "=", At + 1)) {
    // Without this check, "name=" would also be found inside "filename=".
    if (At > 0 && Lowered[At - 1] != ' ' && Lowered[At - 1] != ';' && Lowered[At - 1] != '\t')
      continue;
    size_t Start = At + Name.size() + 1;
    if (Start < Line.size() && Line[Start] == '"') {
      const size_t End = Line.find('"', Start + 1);
      if (End == std::string::npos) return std::nullopt;
      return Line.substr(Start + 1, End - Start - 1);
    }
    const size_t End = Line.find_first_of("; \t", Start);
    return Line.substr(Start, End == std::string::npos ? std::string::npos : End - Start);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::map<std::string, TFormField>> ParseMultipart(const std::string& ContentType,
                                                                const std::string& Body) {
  if (!Lower(ContentType).starts_with("multipart/form-data")) return std::nullopt;
  const std::optional<std::string> Boundary = Parameter(ContentType, "boundary");
  if (!Boundary || Boundary->empty() || Boundary->size() > 200) return std::nullopt;
  const std::string Delimiter = "--" + *Boundary;
  std::map<std::string, TFormField> Fields;
  // Text before the first delimiter is skipped.
  size_t At = Body.find(Delimiter);
  if (At == std::string::npos) return std::nullopt;
  while (true) {
    At += Delimiter.size();
    // Two dashes after the delimiter close the body, and what follows them is ignored.
    if (Body.compare(At, 2, "--") == 0) return Fields;
    if (Body.compare(At, 2, "\r\n") != 0) return std::nullopt;
    const size_t HeadersEnd = Body.find("\r\n\r\n", At + 2);
    if (HeadersEnd == std::string::npos) return std::nullopt;
    const std::string Headers = Body.substr(At + 2, HeadersEnd - At - 2);
    // The line break before a delimiter belongs to the delimiter, not to the value. The search
    // starts at the value's first byte, so an empty value is found with length 0.
    const size_t Next = Body.find("\r\n" + Delimiter, HeadersEnd + 4);
    if (Next == std::string::npos) return std::nullopt;
    std::optional<std::string> Name;
    TFormField Field;
    size_t LineStart = 0;
    while (LineStart <= Headers.size()) {
      // The last header line has no line break after it; find then gives npos and min turns that
      // into the end of the text.
      const size_t LineEnd = std::min(Headers.find("\r\n", LineStart), Headers.size());
      const std::string Line = Headers.substr(LineStart, LineEnd - LineStart);
      if (Lower(Line).starts_with("content-disposition:")) {
        Name = Parameter(Line, "name");
        Field.FileName = Parameter(Line, "filename").value_or("");
      }
      LineStart = LineEnd + 2;
    }
    if (!Name) return std::nullopt;
    Field.Value = Body.substr(HeadersEnd + 4, Next - HeadersEnd - 4);
    // When a name comes twice, the later part replaces the earlier.
    Fields[*Name] = std::move(Field);
    At = Next + 2;
  }
}
