/*
 * Makes a player's raw output into bounded notes and reads marks out of them. TNoteBook::Add
 * splits the output into lines, repairs each with ValidUtf8, cuts it with Bounded and charges it
 * to the team's limit. The note book must live for the whole match, as its counts add up over
 * calls; MarkOf works on one finished note and keeps no state.
 */
#include "replay/uReplayNotes.h"

#include <charconv>

#include "base/uBlank.h"

namespace {

constexpr std::string_view Replacement = "\xEF\xBF\xBD";  // U+FFFD
constexpr std::string_view Ellipsis = "\xE2\x80\xA6";     // U+2026

// The length of the valid UTF-8 sequence at the start of Text, or 0 when there is none.
size_t SequenceLength(std::string_view Text) {
  const auto Byte = [&](size_t I) { return static_cast<unsigned char>(Text[I]); };
  const unsigned char Lead = Byte(0);
  if (Lead < 0x80) return 1;
  size_t Length = 0;
  uint32_t Lowest = 0;
  uint32_t Code = 0;
  // C0 and C1 are left out because they could only begin overlong forms of ASCII.
  if (Lead >= 0xC2 && Lead <= 0xDF) {
    Length = 2, Lowest = 0x80, Code = Lead & 0x1F;
  } else if (Lead >= 0xE0 && Lead <= 0xEF) {
    Length = 3, Lowest = 0x800, Code = Lead & 0x0F;
  } else if (Lead >= 0xF0 && Lead <= 0xF4) {
    Length = 4, Lowest = 0x10000, Code = Lead & 0x07;
  } else {
    return 0;
  }
  if (Text.size() < Length) return 0;
  for (size_t I = 1; I < Length; ++I) {
    if ((Byte(I) & 0xC0) != 0x80) return 0;
    Code = (Code << 6) | (Byte(I) & 0x3F);
  }
  // Lowest refuses overlong forms: E0 80 80 decodes to 0, below the 0x800 that three bytes are
  // for.
  const bool Surrogate = Code >= 0xD800 && Code <= 0xDFFF;
  return Code < Lowest || Code > 0x10FFFF || Surrogate ? 0 : Length;
}

// Text (valid UTF-8) cut to at most Limit bytes at a character's boundary, ending in "…" when cut.
std::string Bounded(std::string Text, size_t Limit) {
  if (Text.size() <= Limit) return Text;
  // Leaves room for the three bytes of the ellipsis, so Limit must be at least 3. With 500, End
  // starts at 497; if a character fills bytes 496 to 498, End steps back to 496 and the result has
  // 499 bytes.
  size_t End = Limit - Ellipsis.size();
  while (End > 0 && (static_cast<unsigned char>(Text[End]) & 0xC0) == 0x80)
    --End;
  Text.resize(End);
  return Text += Ellipsis;
}

// The integer at the start of Text after blanks; Text then starts after it.
std::optional<int32_t> TakeInteger(std::string_view& Text) {
  while (!Text.empty() && IsBlank(Text.front()))
    Text.remove_prefix(1);
  int32_t Value = 0;
  const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
  // The number must end at a blank or at the end of the text, so "3.5" and "3x" are refused, as is
  // a value beyond 32 bits.
  if (Error != std::errc() || (End != Text.data() + Text.size() && !IsBlank(*End)))
    return std::nullopt;
  Text.remove_prefix(size_t(End - Text.data()));
  return Value;
}

}  // namespace

std::string ValidUtf8(std::string_view Text) {
  std::string Valid;
  Valid.reserve(Text.size());
  while (!Text.empty()) {
    const size_t Length = SequenceLength(Text);
    if (Length == 0) {
      Valid += Replacement;
      // Only one byte is dropped, so a valid character right after a broken lead byte survives.
      Text.remove_prefix(1);
    } else {
      Valid += Text.substr(0, Length);
      Text.remove_prefix(Length);
    }
  }
  return Valid;
}

std::vector<TNote> TNoteBook::Add(int32_t Team, const std::string& Entry, int32_t Round,
                                  std::string_view Text, int64_t LostBytes, int64_t LostLines) {
  std::vector<TNote> Notes;
  size_t& Kept = FKept[Team];
  while (!Text.empty()) {
    const size_t End = Text.find('\n');
    std::string_view Line = Text.substr(0, End);
    Text.remove_prefix(End == std::string_view::npos ? Text.size() : End + 1);
    if (!Line.empty() && Line.back() == '\r') Line.remove_suffix(1);
    if (Line.empty()) continue;
    // Repair comes before cutting because each bad byte grows to three.
    std::string Note = Bounded(ValidUtf8(Line), NoteLineLimit);
    // Once a line is left out, so are all the team's later ones, even short ones that would fit.
    if (FLeftOut.contains(Team) || Kept + Note.size() > NoteTeamLimit) {
      TNotesLeftOut& Out = FLeftOut[Team];
      ++Out.Lines;
      Out.Bytes += int64_t(Line.size());
      continue;
    }
    Kept += Note.size();
    Notes.push_back({Team, Entry, Round, std::move(Note)});
  }
  // Lost output also opens the entry, so later calls keep nothing more for this team.
  if (LostBytes > 0) {
    TNotesLeftOut& Out = FLeftOut[Team];
    Out.Lines += LostLines;
    Out.Bytes += LostBytes;
  }
  return Notes;
}

const TNotesLeftOut* TNoteBook::LeftOut(int32_t Team) const {
  const auto Found = FLeftOut.find(Team);
  return Found == FLeftOut.end() ? nullptr : &Found->second;
}

std::string LeftOutText(const TNotesLeftOut& LeftOut) {
  return "(notes left out from here on: " + std::to_string(LeftOut.Lines) + " lines, " +
         std::to_string(LeftOut.Bytes) + " bytes; a team keeps at most " +
         std::to_string(NoteTeamLimit / 1024) + " KiB of notes a match)";
}

std::optional<TNoteMark> MarkOf(const std::string& Text) {
  std::string_view Rest = Text;
  // The size test guards Rest[4]; "marker 3 4" fails on its "e", while "mark 3 4 dig" gives cell
  // (3, 4) and "dig".
  if (!Rest.starts_with("mark") || Rest.size() < 5 || !IsBlank(Rest[4])) return std::nullopt;
  Rest.remove_prefix(4);
  const std::optional<int32_t> X = TakeInteger(Rest);
  const std::optional<int32_t> Y = X ? TakeInteger(Rest) : std::nullopt;
  if (!Y) return std::nullopt;
  while (!Rest.empty() && IsBlank(Rest.front()))
    Rest.remove_prefix(1);
  return TNoteMark{*X, *Y, std::string(Rest)};
}
