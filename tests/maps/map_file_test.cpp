// The map file reader: what it reads, what it refuses and how it says so; and the bundled maps as
// the build copies them beside the programs.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "maps/uMapFile.h"
#include "maps/uStandardMap.h"
#include "model/uWarField.h"

namespace {

// Reads the same mirrored and upside down, so a reader that flips an axis would still pass with
// it; the corner map below catches that. Rows7 is built from these lines at program start, so this
// definition must stay above it.
const std::vector<std::string> StandardLines = {"........", "........", "...LL...", "..FFFF..",
                                                "..FFFF..", "...LL...", "........", "........"};

// Turns the map back into text, top line first, so that a failed comparison prints readable rows.
std::vector<std::string> Lines(const TMap& Map) {
  std::vector<std::string> Result;
  for (int32_t Y = 0; Y < MapSize; ++Y)
    Result.push_back(Map.Line(Y));
  return Result;
}

// Puts End after each line, the last one included. A case that wants no final line end has to cut
// it off itself.
std::string Joined(const std::vector<std::string>& Lines, const std::string& End = "\n") {
  std::string Text;
  for (const std::string& Line : Lines)
    Text += Line + End;
  return Text;
}

struct TReadCase {
  const char* What;
  std::string Text;
};

// GoogleTest finds this by its name and the argument's type, and prints the case's label instead
// of the raw bytes of the struct.
void PrintTo(const TReadCase& Case, std::ostream* Out) {
  *Out << Case.What;
}

class MapReader : public ::testing::TestWithParam<TReadCase> {};

TEST_P(MapReader, ReadsTheStandardMapHoweverItIsWritten) {
  // The second argument is the path used in messages, the third becomes the map's name.
  const TMap Map = ParseMap(GetParam().Text, "test.map", "test");
  EXPECT_EQ(Lines(Map), StandardLines) << GetParam().What;
  EXPECT_EQ(Map.Name, "test");
}

// Each text must give the same eight rows. The case without a final newline cuts one character
// from 8 lines of 9, leaving 71. The last case splits the rows after the fourth, so comments and
// blank lines are skipped in the middle of a map as well as around it.
INSTANTIATE_TEST_SUITE_P(
    Layouts, MapReader,
    ::testing::Values(TReadCase{"plain", Joined(StandardLines)},
                      TReadCase{"without a newline at the end",
                                Joined(StandardLines).substr(0, Joined(StandardLines).size() - 1)},
                      TReadCase{"with Windows line ends", Joined(StandardLines, "\r\n")},
                      TReadCase{"with blanks after the cells", Joined(StandardLines, " \t\n")},
                      TReadCase{"with comments and blank lines between the rows",
                                "# a comment\n\n   # an indented comment\n" +
                                    Joined({StandardLines.begin(), StandardLines.begin() + 4}) +
                                    "\n  \n# more\n" +
                                    Joined({StandardLines.begin() + 4, StandardLines.end()}) +
                                    "\n# the end\n"}));

// The lake is the seventh letter of the eighth line, so X is 6 and Y is 7. A reader that swapped
// the axes would put it at (7, 6), which is checked to be field.
TEST(MapReader, GivesEachLetterItsTerrainAtItsCell) {
  const TMap Map = ParseMap(
      "F.......\n........\n........\n........\n"
      "........\n........\n........\n......L.\n",
      "corners.map", "corners");
  EXPECT_EQ(Map.Terrain(0, 0), tForest);
  EXPECT_EQ(Map.Terrain(6, 7), tLake) << "X along the line, Y down the lines";
  EXPECT_EQ(Map.Terrain(7, 6), tField);
  EXPECT_EQ(Map.Terrain(1, 0), tField);
}

struct TRefusalCase {
  const char* What;
  std::string Text;
  std::string Message;  // the whole message of the refusal
};

void PrintTo(const TRefusalCase& Case, std::ostream* Out) {
  *Out << Case.What;
}

class MapRefusal : public ::testing::TestWithParam<TRefusalCase> {};

// The path is only text for the message, and no such file is opened. The whole message is
// compared, so a change of wording or of line counting in the reader has to be made in the cases
// too.
TEST_P(MapRefusal, NamesTheFileAndTheLine) {
  try {
    ParseMap(GetParam().Text, "maps/bad.map", "bad");
    FAIL() << GetParam().What << " is read as a map";
  } catch (const EMapError& Error) {
    EXPECT_EQ(std::string(Error.what()), GetParam().Message) << GetParam().What;
  }
}

const std::string Rows7 = Joined({StandardLines.begin(), StandardLines.begin() + 7});

INSTANTIATE_TEST_SUITE_P(
    Faults, MapRefusal,
    ::testing::Values(
        TRefusalCase{"an empty file", "", "maps/bad.map: the map ends after 0 lines; a map has 8"},
        TRefusalCase{"only comments", "# nothing\n\n",
                     "maps/bad.map:2: the map ends after 0 lines; a map has 8"},
        TRefusalCase{"seven lines", "# short\n" + Rows7,
                     "maps/bad.map:8: the map ends after 7 lines; a map has 8"},
        TRefusalCase{"nine lines", "# long\n" + Joined(StandardLines) + "........\n",
                     "maps/bad.map:10: a map has 8 lines, this is one more"},
        TRefusalCase{"a short line", Rows7 + ".......\n",
                     "maps/bad.map:8: a map line has 8 cells, this one has 7"},
        TRefusalCase{"a long line", "........F\n" + Rows7,
                     "maps/bad.map:1: a map line has 8 cells, this one has 9"},
        TRefusalCase{"a lower-case letter", "..f.....\n" + Rows7,
                     "maps/bad.map:1: 'f' in column 3 is no cell; a cell is '.' (field), 'F' "
                     "(forest) or 'L' (lake)"},
        TRefusalCase{"a blank inside the line", "...  ...\n" + Rows7,
                     "maps/bad.map:1: the byte 0x20 in column 4 is no cell; a cell is '.' "
                     "(field), 'F' (forest) or 'L' (lake)"},
        TRefusalCase{"a comment after the cells", "# a\n# b\n" + Rows7 + "........ # no\n",
                     "maps/bad.map:10: a map line has 8 cells, this one has 13"},
        TRefusalCase{"a blank before the cells", Rows7 + " ........\n",
                     "maps/bad.map:8: the byte 0x20 in column 1 is no cell; a cell is '.' "
                     "(field), 'F' (forest) or 'L' (lake)"},
        TRefusalCase{"a zero byte", Rows7 + std::string("...\0....\n", 9),
                     "maps/bad.map:8: the byte 0x0 in column 4 is no cell; a cell is '.' "
                     "(field), 'F' (forest) or 'L' (lake)"}));

class MapFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name is part of the path, so no two tests of this fixture share a folder that
    // TearDown removes whole.
    FFolder = std::filesystem::temp_directory_path() /
              ("arena-maps-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(FFolder);
  }
  void TearDown() override { std::filesystem::remove_all(FFolder); }

  std::filesystem::path Write(const std::string& Name, const std::string& Text) {
    const auto Path = FFolder / Name;
    // Binary mode keeps the line ends as given. The stream is a temporary that closes at the end
    // of this statement, so the file is complete before its path is returned.
    std::ofstream(Path, std::ios::binary) << Text;
    return Path;
  }

  // Gives the reader's message, or an empty string when the file is accepted, which matches none
  // of the expected messages. An exception of another type passes through and fails the test.
  static std::string Refusal(const std::filesystem::path& Path) {
    try {
      ReadMapFile(Path);
    } catch (const EMapError& Error) {
      return Error.what();
    }
    return "";
  }

  std::filesystem::path FFolder;
};

TEST_F(MapFileTest, IsNamedAfterItsFile) {
  EXPECT_EQ(ReadMapFile(Write("twin-lakes.map", Joined(StandardLines))).Name, "twin-lakes");
  // The reader asks for no particular extension; a name without one is kept whole.
  EXPECT_EQ(ReadMapFile(Write("plain", Joined(StandardLines))).Name, "plain");
}

TEST_F(MapFileTest, AFaultNamesThePathAsGiven) {
  const auto Path = Write("bad.map", "LLLL\n");
  EXPECT_EQ(Refusal(Path), Path.string() + ":1: a map line has 8 cells, this one has 4");
}

TEST_F(MapFileTest, AFileThatCannotBeReadIsRefused) {
  // The second path is the folder itself. It exists, so a check for existence alone would not
  // refuse it.
  for (const auto& Path : {FFolder / "missing.map", FFolder}) {
    const std::string Message = Refusal(Path);
    // Only the start of the message is compared; the reason after the last colon is left open.
    EXPECT_EQ(Message.rfind(Path.string() + ": cannot read the map file: ", 0), 0u) << Message;
  }
}

TEST(MapLaying, LaysEveryCellOverWhatWasThere) {
  // Filled with lake first, so that a field or forest cell which LayMap skipped would show.
  auto* Field = new TWarField(8, 8);
  for (int32_t X = 0; X < 8; ++X)
    for (int32_t Y = 0; Y < 8; ++Y)
      Field->SetTerrain(X, Y, tLake);
  TMap Map = ParseMap(Joined(StandardLines), "standard.map", "standard");
  // One odd cell breaks the symmetry of the standard map, so that laying it mirrored along either
  // axis would fail.
  Map.Rows[7][1] = tForest;
  LayMap(*Field, Map);
  for (int32_t X = 0; X < 8; ++X)
    for (int32_t Y = 0; Y < 8; ++Y)
      EXPECT_EQ(Field->Terrain(X, Y), Map.Terrain(X, Y)) << X << ", " << Y;
}

// The maps the build puts beside the programs, the standard one first.
std::vector<std::filesystem::path> BundledMaps() {
  std::vector<std::filesystem::path> Maps;
  for (const auto& Entry : std::filesystem::directory_iterator(ARENA_MAPS_DIR))
    if (Entry.path().extension() == ".map") Maps.push_back(Entry.path());
  // A folder is listed in no particular order; sorting gives the same order on each run.
  std::sort(Maps.begin(), Maps.end());
  return Maps;
}

// The standard map exists twice, as a file and in LayStandardMap. A change to one alone fails
// here.
TEST(BundledMaps, TheStandardMapFileIsTheWindowsMap) {
  const TMap Map = ReadMapFile(std::filesystem::path(ARENA_MAPS_DIR) / "standard.map");
  auto* Field = new TWarField(8, 8);
  LayStandardMap(*Field);
  for (int32_t X = 0; X < 8; ++X)
    for (int32_t Y = 0; Y < 8; ++Y)
      EXPECT_EQ(Map.Terrain(X, Y), Field->Terrain(X, Y)) << X << ", " << Y;
}

TEST(BundledMaps, AreFairAndLeaveRoomForWholeArmies) {
  const auto Maps = BundledMaps();
  EXPECT_GE(Maps.size(), 6u) << "the standard map and five others";
  for (const auto& Path : Maps) {
    const TMap Map = ReadMapFile(Path);
    for (int32_t Y = 0; Y < MapSize; ++Y) {
      // X runs from 0 to 3 and is compared with 7 down to 4, for example column 1 with column 6.
      for (int32_t X = 0; X < MapSize / 2; ++X)
        EXPECT_EQ(Map.Terrain(X, Y), Map.Terrain(MapSize - 1 - X, Y))
            << Map.Name << " mirrors its left half on its right at " << X << ", " << Y;
      // Both edge columns, 0 and 7, must be free of lake on every line.
      for (const int32_t Edge : {0, MapSize - 1})
        EXPECT_NE(Map.Terrain(Edge, Y), tLake)
            << Map.Name << " has room for a unit on its edge at " << Edge << ", " << Y;
    }
    // Read again as plain text, because the reader also accepts a map without comments. Only this
    // check demands that a bundled map opens with "# ".
    std::ifstream Stream(Path);
    std::string First;
    std::getline(Stream, First);
    EXPECT_EQ(First.rfind("# ", 0), 0u) << Map.Name << " begins with what it rewards";
  }
}

}  // namespace
