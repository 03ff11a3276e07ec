// The tables of unit kinds and terrains against what is written elsewhere from them: the rules
// for players, and the Python kit's enumerations. A new kind or terrain that is added to a table
// but not to these fails here.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "model/uTerrains.h"
#include "model/uUnitKinds.h"

namespace {

// RelativePath starts at the root of the source tree. A file that cannot be opened gives an empty
// text and no error here; the callers then fail on the row, legend or class they look for.
std::string ReadSource(const std::string& RelativePath) {
  std::ifstream In(std::string(ARENA_SOURCE_DIR) + "/" + RelativePath);
  std::ostringstream Text;
  // Copies the text with its line breaks and indentation, which the patterns below match on.
  Text << In.rdbuf();
  return Text.str();
}

// Tries the 25 offsets from -2 to 2 in both directions, the unit's own cell (0, 0) among them. A
// kind that saw farther than two cells would be counted too low, so the range must grow with the
// longest sight.
int32_t SightCells(const TUnitKind& Kind) {
  int32_t Count = 0;
  for (int32_t DX = -2; DX <= 2; ++DX)
    for (int32_t DY = -2; DY <= 2; ++DY)
      Count += Kind.Sees(DX, DY) ? 1 : 0;
  return Count;
}

// The members of a class of the Python kit's values: "SOLDIER" -> 1.
std::map<std::string, int32_t> PythonMembers(const std::string& Source, const std::string& Class) {
  // The opening bracket keeps a class whose name merely begins the same from matching. When the
  // class is absent, Start is npos and substr below throws, which fails the test.
  const size_t Start = Source.find("class " + Class + "(");
  // For the last class in the source End is npos; End - Start is then longer than what is left,
  // and substr stops at the end of the text.
  const size_t End = Source.find("\nclass ", Start + 1);
  const std::string Body = Source.substr(Start, End - Start);
  std::map<std::string, int32_t> Members;
  // The line break after the value is only looked at, not consumed, because the next member needs
  // it as its own first character. If it were consumed, "A = 1" followed directly by "B = 2" would
  // lose B. Names with digits or underscores, and values followed by a comment, do not match.
  const std::regex Member(R"(\n    ([A-Z]+) = (\d+)(?=\n))");
  for (auto It = std::sregex_iterator(Body.begin(), Body.end(), Member);
       It != std::sregex_iterator(); ++It)
    Members[(*It)[1]] = std::stoi((*It)[2]);
  return Members;
}

// "utSoldier" with the prefix "ut" -> "SOLDIER".
std::string PythonName(const std::string& Name, const std::string& Prefix) {
  // Cuts by length without comparing, so the caller must pass a prefix the name really has:
  // "tField" with "t" gives "FIELD".
  std::string Member = Name.substr(Prefix.size());
  // The cast to unsigned char is needed because toupper is undefined for negative values, which a
  // plain char may hold.
  for (char& Letter : Member)
    Letter = char(std::toupper(static_cast<unsigned char>(Letter)));
  return Member;
}

TEST(UnitKinds, TheRulesForPlayersShowEachKindsNumbers) {
  const std::string Rules = ReadSource("docs/rules.md");
  for (const TUnitKind& Kind : ArmyKinds) {
    // The three groups are health, move points and the number before "cells". The ".*" skips the
    // columns between, and as "." matches no line break, the match stays within one table row.
    const std::regex Row("\\| `" + std::string(Kind.Name) +
                         R"(` \| (\d+) \| (\d+) \|.*\| (\d+) cells \|)");
    // Found points into Rules, so Rules has to stay alive while the groups are read. The ASSERT
    // below ends the test before an empty group could reach stoi, which would throw.
    std::smatch Found;
    ASSERT_TRUE(std::regex_search(Rules, Found, Row)) << Kind.Name << " has a row in docs/rules.md";
    EXPECT_EQ(std::stoi(Found[1]), Kind.Health) << Kind.Name << "'s health";
    EXPECT_EQ(std::stoi(Found[2]), Kind.MovePoints) << Kind.Name << "'s move points";
    EXPECT_EQ(std::stoi(Found[3]), SightCells(Kind)) << Kind.Name << "'s sight";
  }
}

TEST(UnitKinds, TheRulesForPlayersShowEachTerrainsLetter) {
  const std::string Rules = ReadSource("docs/rules.md");
  for (const TTerrainKind& Terrain : TerrainKinds) {
    // The outside of the field is not ground a player can find in the legend.
    if (Terrain.Terrain == tError) continue;
    const std::string Legend = std::string(1, Terrain.Letter) + "  " + Terrain.Word + ":";
    EXPECT_NE(Rules.find(Legend), std::string::npos) << "the map's legend has \"" << Legend << "\"";
  }
}

TEST(UnitKinds, ThePythonKitNamesEveryKindAndTerrainWithItsValue) {
  const std::string Values = ReadSource("sdk/python/arena/values.py");
  const auto Kinds = PythonMembers(Values, "UnitType");
  // The count catches a member the kit has too many, the loop below one it lacks or numbers
  // differently.
  EXPECT_EQ(Kinds.size(), std::size(UnitKinds)) << "the kit's UnitType has a member per kind";
  for (const TUnitKind& Kind : UnitKinds) {
    const auto Member = Kinds.find(PythonName(Kind.Name, "ut"));
    // Must stop the test, since the next line reads through Member.
    ASSERT_NE(Member, Kinds.end()) << Kind.Name << " is in the kit's UnitType";
    EXPECT_EQ(Member->second, int32_t(Kind.Type)) << Kind.Name;
  }
  const auto Terrains = PythonMembers(Values, "Terrain");
  EXPECT_EQ(Terrains.size(), std::size(TerrainKinds))
      << "the kit's Terrain has a member per ground";
  for (const TTerrainKind& Terrain : TerrainKinds) {
    const auto Member = Terrains.find(PythonName(Terrain.Name, "t"));
    ASSERT_NE(Member, Terrains.end()) << Terrain.Name << " is in the kit's Terrain";
    EXPECT_EQ(Member->second, int32_t(Terrain.Terrain)) << Terrain.Name;
  }
}

// The pictures the battle view draws each ground and kind with are files of the assets.
TEST(UnitKinds, EveryGroundAndKindHasAPictureOfTheAssets) {
  const std::filesystem::path Assets = std::filesystem::path(ARENA_SOURCE_DIR) / "assets";
  for (const TTerrainKind& Terrain : TerrainKinds) {
    if (Terrain.Terrain == tError) {
      EXPECT_EQ(Terrain.Picture, nullptr) << "the outside of the field is not drawn";
      continue;
    }
    // Must stop the test, because a path cannot be built from a null pointer.
    ASSERT_NE(Terrain.Picture, nullptr) << Terrain.Name;
    EXPECT_TRUE(std::filesystem::is_regular_file(Assets / Terrain.Picture)) << Terrain.Picture;
  }
  for (const TUnitKind& Kind : ArmyKinds) {
    ASSERT_NE(Kind.Sprite, nullptr) << Kind.Name;
    EXPECT_TRUE(std::filesystem::is_regular_file(Assets / Kind.Sprite)) << Kind.Sprite;
    EXPECT_GT(Kind.SpriteFrame, 0) << Kind.Name;
  }
}

TEST(UnitKinds, NamesAndLettersReadBackToTheirValues) {
  for (const TUnitKind& Kind : UnitKinds)
    EXPECT_EQ(KindByName(Kind.Name), Kind.Type) << Kind.Name;
  for (const TUnitKind& Kind : ArmyKinds) {
    EXPECT_EQ(KindByLetter(Kind.Letter), Kind.Type) << Kind.Name << " for team 1";
    // Clearing bit 0x20 turns an ASCII lower-case letter into its capital, as 'a' (0x61) into 'A'
    // (0x41). Both cases must read back as the same kind, so the letters in the table have to be
    // lower case.
    EXPECT_EQ(KindByLetter(char(Kind.Letter & ~0x20)), Kind.Type) << Kind.Name << " for team 2";
  }
  for (const TTerrainKind& Terrain : TerrainKinds) {
    if (Terrain.Terrain != tError) {
      EXPECT_EQ(TerrainByLetter(Terrain.Letter), Terrain.Terrain) << Terrain.Name;
    }
  }
  // An unknown name or letter gives an empty optional, not an error kind that a caller could take
  // for a value.
  EXPECT_EQ(KindByName("utJeep"), std::nullopt);
  EXPECT_EQ(KindByLetter('x'), std::nullopt);
  EXPECT_EQ(TerrainByLetter('?'), std::nullopt) << "the outside of the field is no cell of a file";
}

}  // namespace
