/*
 * Turns map text into a TMap and lays it on a field. ReadMapFile loads the bytes under a size
 * bound and hands them to ParseMap, which cuts them at line feeds and feeds a TMapReader one line
 * at a time. A malformed line or a wrong number of rows raises EMapError, so a map that is
 * returned has all its cells set.
 */
#include "maps/uMapFile.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>

#include "base/uInputFile.h"
#include "model/uTerrains.h"
#include "model/uWarField.h"

namespace {

// A map is eight lines of eight cells and some comments.
constexpr size_t MostMapBytes = size_t(64) << 10;

bool IsLineEndBlank(char Character) {
  return Character == ' ' || Character == '\t' || Character == '\r';
}

// The line without the blanks at its end, so that files written on Windows read the same.
std::string_view Trimmed(std::string_view Line) {
  while (!Line.empty() && IsLineEndBlank(Line.back()))
    Line.remove_suffix(1);
  return Line;
}

bool IsCommentOrBlank(std::string_view Line) {
  const size_t First = Line.find_first_not_of(" \t\r");
  return First == std::string_view::npos || Line[First] == '#';
}

// How a character is shown in a message: printable ones as they are, the others by code.
std::string Shown(char Character) {
  // As unsigned char a byte above 0x7F stays positive, so 0xE9 shows as 0xe9 and not
  // sign-extended. A space lies below 0x21 and shows as 0x20.
  const auto Code = static_cast<unsigned char>(Character);
  if (Code >= 0x21 && Code < 0x7F) return std::string("'") + Character + "'";
  std::ostringstream Text;
  Text << "the byte 0x" << std::hex << int(Code);
  return Text.str();
}

class TMapReader {
 public:
  TMapReader(const std::string& Source, std::string Name) : FSource(Source) {
    FMap.Name = std::move(Name);
  }

  void Read(std::string_view Line) {
    // Counted before comments and blanks are passed over, so messages give the line's number in
    // the file.
    ++FLineNumber;
    if (IsCommentOrBlank(Line)) return;
    Line = Trimmed(Line);
    // Must come before the cells are stored, since Rows has no ninth row; comments after the
    // eighth row still pass.
    if (FRows == MapSize) Fail("a map has " + std::to_string(MapSize) + " lines, this is one more");
    // The second bound keeps X inside the row. An overlong line falls through to the length check,
    // unless one of its first eight characters is already refused.
    for (size_t X = 0; X < Line.size() && X < size_t(MapSize); ++X) {
      const std::optional<TTerrain> Terrain = TerrainByLetter(Line[X]);
      if (!Terrain)
        Fail(Shown(Line[X]) + " in column " + std::to_string(X + 1) + " is no cell; a cell is " +
             TerrainLettersDescribed());
      FMap.Rows[size_t(FRows)][X] = *Terrain;
    }
    if (Line.size() != size_t(MapSize))
      Fail("a map line has " + std::to_string(MapSize) + " cells, this one has " +
           std::to_string(Line.size()));
    ++FRows;
  }

  TMap Finish() {
    if (FRows < MapSize)
      Fail("the map ends after " + std::to_string(FRows) + " lines; a map has " +
           std::to_string(MapSize));
    // Moves the map out, so a reader can be finished only once.
    return std::move(FMap);
  }

 private:
  [[noreturn]] void Fail(const std::string& Problem) const {
    // An empty file has no line to point at.
    const std::string Where = FLineNumber > 0 ? ":" + std::to_string(FLineNumber) : "";
    throw EMapError(FSource + Where + ": " + Problem);
  }

  // Refers to the caller's string, which must outlive the reader.
  const std::string& FSource;
  TMap FMap;
  int32_t FRows = 0;
  int32_t FLineNumber = 0;
};

}  // namespace

std::string TMap::Line(int32_t Y) const {
  std::string Text;
  for (int32_t X = 0; X < MapSize; ++X)
    Text += TerrainLetter(Terrain(X, Y));
  return Text;
}

char TerrainLetter(TTerrain Terrain) {
  return TerrainKind(Terrain).Letter;
}

TMap ParseMap(std::string_view Text, const std::string& Source, std::string Name) {
  TMapReader Reader(Source, std::move(Name));
  while (!Text.empty()) {
    const size_t End = Text.find('\n');
    Reader.Read(Text.substr(0, End));
    // Without a further line feed the rest was the last line. A line feed at the very end adds no
    // empty line after it.
    Text.remove_prefix(End == std::string_view::npos ? Text.size() : End + 1);
  }
  return Reader.Finish();
}

TMap ReadMapFile(const std::filesystem::path& Path) {
  const std::string Source = Path.string();
  const auto Content = ReadInputFile(Path, MostMapBytes);
  if (Content.index() == 1)
    throw EMapError(Source + ": cannot read the map file: " + std::get<1>(Content));
  return ParseMap(std::get<0>(Content), Source, Path.stem().string());
}

void LayMap(TWarField& WarField, const TMap& Map) {
  for (int32_t X = 0; X < MapSize; ++X)
    for (int32_t Y = 0; Y < MapSize; ++Y)
      WarField.SetTerrain(X, Y, Map.Terrain(X, Y));
}
