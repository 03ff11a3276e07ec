// The test kit on the sample players: positions from diagrams, one turn or one placement through
// the real rules, and what the kit shows of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "testkit/uTestKit.h"

namespace {

// The folder is fixed when the tests are built, through ARENA_PLAYERS_DIR.
std::string Sample(const std::string& Name) {
  return std::string(ARENA_PLAYERS_DIR) + "/" + Name + ".dll";
}

// A team 1 tank on (0, 3) sees a team 2 soldier in the forest at (2, 3), along its row.
constexpr const char* TankFacesSoldier = R"(turn 1
........  ........
........  ........
...LL...  ........
..FFFF..  t.S.....
..FFFF..  ........
...LL...  ........
........  ........
........  ........
)";

TEST(TestKit, RusherFiresAtTheSoldierItSeesAndTheForestSparesOnePoint) {
  testkit::TPlayer Rusher(Sample("rusher"));
  const testkit::TOutcome Outcome = Rusher.Proceed(TankFacesSoldier);
  // One shot gives two records in this order: the firing, then the damage. The soldier loses 3 - 1
  // = 2 points and is left with 4, the last number of the second record.
  const std::vector<testkit::TRecord> Expected = {
      {"atShoot", {0, 3}, {1, 3}, 0, 9},
      {"atTakeDamage", {2, 3}, {2, 3}, 1, 4},
  };
  EXPECT_EQ(Outcome.Records, Expected) << "a tank's 3 less the forest's 1";
  // UnitAt gives a null pointer for a cell where no unit stands, so this must hold before the
  // lines below read through it.
  ASSERT_NE(Outcome.UnitAt({0, 3}), nullptr);
  EXPECT_EQ(Outcome.UnitAt({0, 3})->State, usDone) << "firing ends the tank's turn";
  EXPECT_EQ(Outcome.UnitAt({0, 3})->MovePoints, 0);
  EXPECT_EQ(Outcome.UnitAt({2, 3})->Health, 4);
  // A single health line is all that may be added: neither unit has moved, and the tank's own
  // health is as it was.
  const std::string After = std::string(TankFacesSoldier) + "health 2 3 4\n";
  EXPECT_EQ(Outcome.Diagram(), After) << "the diagram afterwards reads as the one before, hurt";
}

TEST(TestKit, EveryCallIsThereWithItsAnswer) {
  testkit::TPlayer Rusher(Sample("rusher"));
  const testkit::TOutcome Outcome = Rusher.Proceed(TankFacesSoldier);
  // Front below needs at least one call, so an empty list ends the test here.
  ASSERT_FALSE(Outcome.Calls.empty());
  EXPECT_EQ(Outcome.Calls.front().Text, "#1.Count() -> 1") << "rusher reads its own list first";
  const auto Shot = std::find_if(Outcome.Calls.begin(), Outcome.Calls.end(),
                                 [](const testkit::TCall& Call) { return Call.Method == "Shoot"; });
  ASSERT_NE(Shot, Outcome.Calls.end());
  EXPECT_EQ(*Shot, testkit::TCall(0, "Shoot(2, 3)", "true"));
  // The text starts with the unit's handle, which is cut off at the first space so that the test
  // does not depend on its number.
  EXPECT_EQ(Shot->Text.substr(Shot->Text.find(' ')), " utTank (0, 3) Shoot(2, 3) -> true")
      << "the tank's kind and cell beside its handle, as the trace writes it";
  EXPECT_EQ(Shot->Entry, "Proceed2");
  EXPECT_EQ(Shot->Team, 1);
  EXPECT_TRUE(Outcome.Refusals().empty());
}

// The player gives each unit the same step up and shot three right and three down, so the diagram
// alone decides which commands are refused.
TEST(TestKit, RefusedCommandsComeWithTheRulesReasons) {
  testkit::TPlayer Stubborn(STUBBORN_PLAYER);
  // The soldier on the top row cannot step up; the artillery can, and may fire anywhere; the
  // tank steps up and aims off its lines.
  const testkit::TOutcome Outcome = Stubborn.Proceed(R"(
turn 1
........  s.......
........  ........
...LL...  ........
..FFFF..  ........
..FFFF..  a.......
...LL...  ........
........  .t......
........  ........
)");
  // Units count in reading order: soldier 0, artillery 1, tank 2. The artillery is missing because
  // both its commands were accepted. The tank steps from (1, 6) to (1, 5) and then aims at (1 + 3,
  // 5 + 3) = (4, 8); that row lies below the field, yet the expected reason is the line.
  const std::vector<testkit::TCall> Expected = {
      {0, "Move(dUp)", "false", "off_field"},
      {0, "Shoot(3, 3)", "false", "not_in_line"},
      {2, "Shoot(4, 8)", "false", "not_in_line"},
  };
  EXPECT_EQ(Outcome.Refusals(), Expected);
  // The same call with only its reason changed must compare unequal, or the check above would
  // prove nothing about the reasons.
  EXPECT_NE(Outcome.Refusals(), (std::vector<testkit::TCall>{{0, "Move(dUp)", "false", "lake"}}))
      << "a call with another reason is another call";
  ASSERT_FALSE(Outcome.Refusals().empty());
  const testkit::TCall First = Outcome.Refusals().front();
  // Takes the printed form that a failed comparison would show, again without the handle before
  // the first space.
  EXPECT_EQ(testing::PrintToString(First).substr(First.Text.find(' ')),
            " utSoldier (0, 0) Move(dUp) -> false (off_field)");
  EXPECT_NE(Outcome.UnitAt({0, 3}), nullptr) << "the artillery stepped up";
  EXPECT_NE(Outcome.UnitAt({1, 5}), nullptr) << "the tank stepped up";
}

TEST(TestKit, AFallenUnitLiesWhereTheDiagramPutsIt) {
  testkit::TPlayer Idle(Sample("idle"));
  // In the rows of units, small letters are team 1's and capitals team 2's. The health line gives
  // the tank on (7, 7) -2 points, and that is what makes it fallen.
  const testkit::TOutcome Outcome = Idle.Proceed(R"(
# team 2 has the turn; its tank has fallen on (7, 7)
turn 2
........  s.......
........  ........
........  ........
........  ........
........  ........
........  ........
........  ........
........  ......AT
health 7 7 -2
)");
  EXPECT_TRUE(Outcome.Records.empty()) << "idle does nothing";
  // The fallen tank still counts in the roster, and the checks below index all three units, so the
  // size must be right first.
  ASSERT_EQ(Outcome.Units.size(), 3u);
  EXPECT_EQ(Outcome.Units[0].Team, 1) << "team 1 comes first in the roster";
  EXPECT_EQ(Outcome.Units[1].Kind, utArtillery) << "then team 2 in reading order";
  EXPECT_TRUE(Outcome.Units[2].Fallen);
  EXPECT_EQ(Outcome.Units[2].Health, -2);
  EXPECT_EQ(Outcome.UnitAt({7, 7}), nullptr) << "a fallen unit stands on no cell";
  EXPECT_EQ(Outcome.Units[1].MovePoints, 1) << "team 2's units are readied for its turn";
}

// Placement gets a diagram of the map alone, with no rows of units, since the player decides where
// they go. The last three numbers after it, 2, 1 and 1, add up to the four units expected.
TEST(TestKit, TacticianPlacesItsArmyOnItsEdgeColumn) {
  testkit::TPlayer Tactician(Sample("tactician"));
  const testkit::TOutcome Outcome = Tactician.PlaceUnits(R"(
........
........
...LL...
..FFFF..
..FFFF..
...LL...
........
........
)",
                                                         2, 2, 1, 1);
  ASSERT_EQ(Outcome.Units.size(), 4u);
  for (const testkit::TUnitView& Unit : Outcome.Units)
    EXPECT_EQ(Unit.Cell.X, 7) << Unit;
  EXPECT_EQ(Outcome.Records.size(), 4u) << "one arrival for each unit it placed";
  EXPECT_EQ(Outcome.Turn, 0) << "no team has the turn during placement";
}

// Name becomes the end of the test's name, so it must be unique and hold only letters, digits and
// underscores; Message needs to be only a part of the error's text.
struct TBadDiagram {
  const char* Name;
  const char* Text;
  const char* Message;
};

// GoogleTest finds this function by the type of its argument and prints the case's name instead of
// the raw bytes of the struct.
void PrintTo(const TBadDiagram& Case, std::ostream* Out) {
  *Out << Case.Name;
}

class TestKitDiagram : public ::testing::TestWithParam<TBadDiagram> {};

TEST_P(TestKitDiagram, IsRefusedWithTheLineAtFault) {
  testkit::TPlayer Idle(Sample("idle"));
  try {
    Idle.Proceed(GetParam().Text);
    // Reached only when nothing was thrown. An exception of another type is not caught below, and
    // GoogleTest reports it as a failure.
    FAIL() << "the diagram was accepted";
  } catch (const testkit::EDiagramError& Error) {
    EXPECT_NE(std::string(Error.what()).find(GetParam().Message), std::string::npos)
        << Error.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TestKitDiagram,
    ::testing::Values(
        TBadDiagram{"UnknownUnitLetter", "........  ..x.....\n", "diagram:1: 'x' is no unit"},
        TBadDiagram{"ShortUnitRow", "\n........  ..s..\n", "diagram:2: a row of units has 8 cells"},
        TBadDiagram{"TurnOfNoTeam", "turn 3\n", "diagram:1: the turn is team 1's or 2's"},
        TBadDiagram{"HealthWithoutUnit", "health 1 1 3\n", "diagram:1: no unit stands on (1, 1)"},
        TBadDiagram{"HealthWithTwoNumbers", "health 1 1\n", "diagram:1: wants 3 whole numbers"},
        TBadDiagram{"NotAMap", "...\n", "diagram:1"},
        TBadDiagram{"UnitInALake",
                    "........\n........\n...LL...  ...s....\n..FFFF..\n..FFFF..\n...LL...\n"
                    "........\n........\n",
                    "no unit can stand on the lake at (3, 2)"}),
    [](const ::testing::TestParamInfo<TBadDiagram>& Info) { return Info.param.Name; });

// The refusal comes from the constructor, before there is any turn to play.
TEST(TestKit, APlayerTheArenaWouldNotPlayIsRefused) {
  EXPECT_THROW(testkit::TPlayer("/no/such/player.dll"), testkit::EPlayerError);
}

}  // namespace
