/*
 * Reads a position from text and gives the letters to write one. TDiagramReader goes through the
 * text line by line: turn and health lines are taken out, a row is split into its map part and its
 * unit part, and the map part is gathered for ParseMap. Health is applied after the last line and
 * the units are sorted by team at the end, so one reader serves one text.
 */
#include "testkit/uDiagram.h"

#include <algorithm>
#include <optional>
#include <sstream>

#include "model/uUnitKinds.h"
#include "testkit/uTestKit.h"

namespace {

// The carriage return counts as blank, so texts with Windows line ends read the same.
constexpr std::string_view Blanks = " \t\r";

std::string_view Trimmed(std::string_view Text) {
  const size_t First = Text.find_first_not_of(Blanks);
  if (First == std::string_view::npos) return {};
  return Text.substr(First, Text.find_last_not_of(Blanks) - First + 1);
}

[[noreturn]] void Fail(int32_t Line, const std::string& Problem) {
  throw testkit::EDiagramError("diagram:" + std::to_string(Line) + ": " + Problem);
}

bool ReadUnit(char Letter, int32_t& Team, TWarUnitType& Kind) {
  const std::optional<TWarUnitType> Found = KindByLetter(Letter);
  if (!Found) return false;
  Kind = *Found;
  // Bit 0x20 marks a lower-case letter: 's' (0x73) keeps its value and is team 1's, 'S' (0x53)
  // turns into 0x73 and is team 2's.
  Team = Letter == char(Letter | 0x20) ? 1 : 2;
  return true;
}

// "turn N" or "health X Y H": the numbers after the word, exactly Count of them.
std::vector<int32_t> Numbers(std::string_view Rest, size_t Count, int32_t Line) {
  std::istringstream Stream{std::string(Rest)};
  std::vector<int32_t> Values;
  int32_t Value;
  while (Stream >> Value)
    Values.push_back(Value);
  // Reading stops at the first thing that is no number. Only when that is the end of the text were
  // they all numbers: "1 2 x" stops before the x and fails.
  if (!Stream.eof() || Values.size() != Count)
    Fail(Line, "wants " + std::to_string(Count) + " whole numbers: '" + std::string(Rest) + "'");
  return Values;
}

class TDiagramReader {
 public:
  TPosition Read(std::string_view Text) {
    int32_t Line = 0;
    // Without a further newline End is the text's size, so Start moves one past it and the loop
    // ends. An empty text still counts as one empty line.
    for (size_t Start = 0; Start <= Text.size(); ++Line) {
      const size_t End = std::min(Text.find('\n', Start), Text.size());
      ReadLine(Trimmed(Text.substr(Start, End - Start)), Line + 1);
      Start = End + 1;
    }
    // Waits until all rows are read, so a health line may stand above the row of its unit.
    for (const auto& [Cell, Health] : FHealth)
      Hurt(Cell, Health.first, Health.second);
    try {
      FPosition.Map = ParseMap(FMapText, "diagram", "diagram");
    } catch (const EMapError& Error) {
      throw testkit::EDiagramError(Error.what());
    }
    // Stable, so that each team keeps its reading order: "S.s.t" becomes s, t, S.
    std::stable_sort(FPosition.Units.begin(), FPosition.Units.end(),
                     [](const TDiagramUnit& A, const TDiagramUnit& B) { return A.Team < B.Team; });
    return FPosition;
  }

 private:
  // Every line reaches the map reader, the other lines as comments, so that its messages name
  // the diagram's own line numbers.
  void ReadLine(std::string_view Text, int32_t Line) {
    if (Text.starts_with("turn")) {
      FPosition.Turn = Numbers(Text.substr(4), 1, Line)[0];
      if (FPosition.Turn != 1 && FPosition.Turn != 2) Fail(Line, "the turn is team 1's or 2's");
      Text = "#";
    } else if (Text.starts_with("health")) {
      const std::vector<int32_t> Values = Numbers(Text.substr(6), 3, Line);
      FHealth.push_back({TPoint{Values[0], Values[1]}, {Values[2], Line}});
      Text = "#";
    } else if (!Text.empty() && Text[0] != '#') {
      const size_t Gap = Text.find_first_of(Blanks);
      // Must run before FRow is raised, since the units take their Y from it. A row without a gap
      // holds no units.
      if (Gap != std::string_view::npos) ReadUnits(Trimmed(Text.substr(Gap)), Line);
      Text = Text.substr(0, Gap);
      ++FRow;
    }
    FMapText.append(Text).push_back('\n');
  }

  void ReadUnits(std::string_view Row, int32_t Line) {
    if (Row.size() != size_t(MapSize))
      Fail(Line,
           "a row of units has " + std::to_string(MapSize) + " cells: '" + std::string(Row) + "'");
    for (int32_t X = 0; X < MapSize; ++X) {
      TDiagramUnit Unit{0, utError, {X, FRow}};
      if (Row[size_t(X)] == '.') continue;
      if (!ReadUnit(Row[size_t(X)], Unit.Team, Unit.Kind))
        Fail(Line, std::string("'") + Row[size_t(X)] +
                       "' is no unit: s t a for team 1, S T A for team 2");
      FPosition.Units.push_back(Unit);
    }
  }

  // Of two health lines for one cell the later one wins.
  void Hurt(TPoint Cell, int32_t Health, int32_t Line) {
    for (TDiagramUnit& Unit : FPosition.Units)
      if (Unit.Cell == Cell) {
        Unit.Hurt = true;
        Unit.Health = Health;
        return;
      }
    Fail(Line,
         "no unit stands on (" + std::to_string(Cell.X) + ", " + std::to_string(Cell.Y) + ")");
  }

  TPosition FPosition;
  std::string FMapText;
  int32_t FRow = 0;
  std::vector<std::pair<TPoint, std::pair<int32_t, int32_t>>> FHealth;  // cell, health and line
};

}  // namespace

TPosition ReadDiagram(std::string_view Text) {
  return TDiagramReader().Read(Text);
}

char UnitLetter(int32_t Team, TWarUnitType Kind) {
  const char Letter = UnitKind(Kind).Letter;
  // Clearing bit 0x20 makes the capital, the reverse of ReadUnit: 's' becomes 'S'.
  return Team == 1 ? Letter : char(Letter & ~0x20);
}
