// Starting a team's turn, the lists a team is handed, and the end of the game.
#include <vector>

#include "tests/rules/rules_test_support.h"

namespace {

using test_support::PrintTo;

// Copies the pointers in list order, so comparing two vectors checks both which units are listed
// and their order.
std::vector<IWarUnit*> Entries(const TWarUnitList& List) {
  std::vector<IWarUnit*> Items;
  for (int32_t I = 0; I < List.Count(); ++I)
    Items.push_back(List.Item(I));
  return Items;
}

TEST_F(RulesTest, NoTeamsTurnReadiesNobodyAndPutsOutEveryLight) {
  Deploy({{utSoldier, {0, 0}, 1}, {utSoldier, {0, 1}, 2}});
  Manager.SetTeamTurn(1);
  // The shot at an empty cell leaves the unit done; if selecting team 0 readied anybody, usDone
  // below would be lost.
  ASSERT_TRUE(Unit(0).Shoot(0, 5));
  // The enemy must be lit beforehand, or finding it dark after the switch would prove nothing.
  ASSERT_EQ(Unit(1).GetCoordinate(), (TPoint{0, 1})) << "team 1 sees the enemy";
  Manager.SetTeamTurn(0);
  EXPECT_EQ(Manager.CurrentTeam(), 0);
  EXPECT_EQ(Unit(0).UnitState(), usDone) << "selecting no team readies nobody";
  EXPECT_FALSE(Unit(0).IsVisible());
  EXPECT_FALSE(Unit(1).IsVisible()) << "no unit stays lit";
  EXPECT_EQ(Manager.GetTeamUnitsList(0).Count(), 0);
  EXPECT_EQ(Manager.GetVisibleUnitsList(0).Count(), 0);
  EXPECT_FALSE(Unit(0).Move(dRight)) << "no unit moves while no team has the turn";
}

TEST_F(RulesTest, TeamsTurnReadiesAllItsUnitsTheDeadTooAndNoOthers) {
  // The 6 in the second unit leaves that soldier dead from the start.
  Deploy({{utTank, {0, 0}, 1}, {utSoldier, {0, 3}, 1, 6}, {utTank, {7, 0}, 2}});
  // Team 2 goes first and spends one of its tank's 3 points. The 2 left over are what the last
  // check looks for after team 1's turns.
  Manager.SetTeamTurn(2);
  ASSERT_TRUE(Unit(2).Move(dLeft));
  Manager.SetTeamTurn(1);
  ASSERT_TRUE(Unit(0).Move(dDown));
  // Zeroed by hand, so that the 2 points found later can only come from the readying.
  Unit(1).SetMovePoints(0);
  // Giving the turn to the team that already has it readies its units again.
  Manager.SetTeamTurn(1);
  EXPECT_EQ(Unit(0).MovePoints(), 3) << "the team's units get their move points back";
  EXPECT_EQ(Unit(1).MovePoints(), 2) << "dead units are readied too";
  EXPECT_FALSE(Unit(1).Move(dDown)) << "which does not let them act";
  // SetTeamTurn would ready unit 2 and hide the points its move left, so only the current team is
  // switched here.
  Manager.SetCurrentTeam(2);
  EXPECT_EQ(Unit(2).MovePoints(), 2)
      << "team 1's turns leave team 2's move points, and a team switch alone readies nobody";
}

// Each round uses up both units, the tank by a shot and the artillery by its single move point.
// The full values at the start of the next round therefore show a fresh readying, not leftovers.
TEST_F(RulesTest, EachOfATeamsTurnsReadiesItsUnitsAgainAcrossRounds) {
  Deploy({{utTank, {0, 0}, 1}, {utArtillery, {7, 0}, 2}});
  for (int32_t Round = 1; Round <= 3; ++Round) {
    Manager.SetTeamTurn(1);
    EXPECT_EQ(Unit(0).UnitState(), usReady) << "round " << Round;
    EXPECT_EQ(Unit(0).MovePoints(), 3) << "round " << Round;
    ASSERT_TRUE(Unit(0).Shoot(0, 5));
    Manager.SetTeamTurn(2);
    EXPECT_EQ(Unit(0).UnitState(), usDone) << "the other team's turn readies nobody of team 1";
    EXPECT_EQ(Unit(1).MovePoints(), 1) << "round " << Round;
    ASSERT_TRUE(Unit(1).Move(dDown));
    EXPECT_EQ(Unit(1).UnitState(), usMoved);
  }
}

TEST_F(RulesTest, AUnitAddedDuringATurnWaitsForTheNextSwitchAndItsTeamsTurn) {
  Deploy({{utSoldier, {0, 0}, 1}});
  Manager.SetTeamTurn(1);
  ASSERT_TRUE(Manager.AddUnit(utTank, {0, 3}, 1));
  EXPECT_EQ(Unit(1).MovePoints(), -1) << "until a switch tells it, the unit has no viewer";
  EXPECT_FALSE(Unit(1).Shoot(5, 3)) << "nor the turn to fire in";
  Manager.SetTeamTurn(1);
  EXPECT_EQ(Unit(1).MovePoints(), 3);
  EXPECT_TRUE(Unit(1).Move(dRight));
  // Spends the points again, so the 3 seen after a whole round come from team 1's new turn and not
  // from the earlier switch.
  Unit(1).SetMovePoints(0);
  Manager.SetTeamTurn(2);
  Manager.SetTeamTurn(1);
  EXPECT_EQ(Unit(1).MovePoints(), 3) << "its team's next turn readies it like the others";
}

TEST_F(RulesTest, TeamListHoldsTheTeamInRosterOrderTheDeadToo) {
  // The teams alternate in the roster and unit 2 is dead, so a list that mixed teams, reordered
  // units or dropped the dead would differ from the expected one.
  Deploy({{utTank, {0, 0}, 1},
          {utSoldier, {7, 0}, 2},
          {utSoldier, {0, 1}, 1, 6},
          {utArtillery, {7, 1}, 2}});
  Manager.SetTeamTurn(1);
  const std::vector<IWarUnit*> TeamOne = {&Unit(0), &Unit(2)};
  EXPECT_EQ(Entries(Manager.GetTeamUnitsList(1)), TeamOne);
  Manager.SetTeamTurn(0);
  const std::vector<IWarUnit*> TeamTwo = {&Unit(1), &Unit(3)};
  EXPECT_EQ(Entries(Manager.GetTeamUnitsList(2)), TeamTwo)
      << "while no team has the turn each team is handed its own army";
  EXPECT_EQ(Manager.GetTeamUnitsList(3).Count(), 0) << "a team without units has an empty list";
}

// One roster and the answer expected for it. Name becomes part of the test's name, so it must be
// unique and made of letters, digits or underscores.
struct TGameOverCase {
  const char* Name;
  std::vector<TUnitSpec> Units;
  int32_t Unplaced;  // team of one more unit added unplaced, 0 for none
  bool Over;
};

class GameOver : public RulesTest, public ::testing::WithParamInterface<TGameOverCase> {};

TEST_P(GameOver, WhenTheLivingBelongToOneTeamAtMost) {
  Deploy(GetParam().Units);
  // Added after Deploy, so it is in the roster without a place on the field.
  if (GetParam().Unplaced) AddUnplaced(utSoldier, GetParam().Unplaced);
  EXPECT_EQ(Manager.GameOver(), GetParam().Over);
}

// Walks the count of living teams from three to two, one, two again and finally none, checking the
// answer after each change.
TEST_F(RulesTest, GameOverFollowsEveryDeathAndReturnToLife) {
  // Team 2's soldier starts with 5 damage, so that the single artillery shot below is enough to
  // kill it.
  Deploy({{utArtillery, {0, 0}, 1}, {utSoldier, {2, 0}, 2, 5}, {utSoldier, {7, 7}, 3}});
  Manager.SetTeamTurn(1);
  EXPECT_FALSE(Manager.GameOver()) << "three teams live";
  Unit(2).TakeDamage(6);
  EXPECT_FALSE(Manager.GameOver()) << "two teams live";
  ASSERT_TRUE(Unit(0).Shoot(2, 0));
  ASSERT_TRUE(Unit(1).IsDead());
  EXPECT_TRUE(Manager.GameOver()) << "a kill by a shot leaves team 1 alone";
  Unit(1).SetIsDead(false);
  EXPECT_FALSE(Manager.GameOver()) << "a unit brought back to life counts again";
  // With team 2's soldier dead again, the 4 damage kills the artillery as well. No team is left,
  // which still counts as over.
  Unit(1).SetIsDead(true);
  Unit(0).TakeDamage(4);
  EXPECT_TRUE(Manager.GameOver()) << "no living unit is left";
}

// The cases cover no living team, one and two. The dead are made by damage, 6 for a soldier and 9
// for a tank; the last case has its second living team only through the unplaced soldier.
INSTANTIATE_TEST_SUITE_P(
    Rosters, GameOver,
    ::testing::Values(
        TGameOverCase{"EmptyRoster", {}, 0, true},
        TGameOverCase{"EveryoneDead", {{utSoldier, {0, 0}, 1, 6}, {utTank, {7, 0}, 2, 9}}, 0, true},
        TGameOverCase{
            "OnlyTeamTwoAlive", {{utSoldier, {0, 0}, 1, 6}, {utTank, {7, 0}, 2}}, 0, true},
        TGameOverCase{
            "OneLivingUnitOfEachTeam", {{utSoldier, {0, 0}, 1}, {utTank, {7, 0}, 2}}, 0, false},
        TGameOverCase{"DeadOfTheOtherTeamDoNotCount",
                      {{utSoldier, {0, 0}, 1}, {utTank, {7, 0}, 2, 9}, {utTank, {0, 1}, 1}},
                      0,
                      true},
        TGameOverCase{"UnplacedUnitsCountAsLiving", {{utSoldier, {0, 0}, 1}}, 2, false}),
    [](const ::testing::TestParamInfo<TGameOverCase>& Info) { return Info.param.Name; });

}  // namespace
