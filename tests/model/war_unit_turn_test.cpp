// A unit's state through one turn of its team, played against the real rules engine on the
// standard map: move points by terrain, when moving ends, and what firing ends.
#include <gtest/gtest.h>

#include <vector>

#include "rules/uUnitManager.h"
#include "tests/model/model_test_support.h"

namespace {

using test_support::PrintTo;

// Plays one team 1 unit on a fresh field and manager, through the same Move and Shoot commands
// that change its state in a match. Deploy comes first in each test: it adds the unit and opens
// team 1's turn. After each command the tests read the unit's state, points or cell, and they
// compare the length of the action log to tell accepted commands from refused ones. The
// table-driven suite covers movement by kind and terrain, the plain tests firing and refusals.
struct TStepCase {
  const char* Name;
  TWarUnitType Kind;
  TPoint Start;
  std::vector<TDirection> Steps;
  // Steps, MovePointsAfter and StateAfter are read with one index, so all three must have the same
  // length.
  std::vector<int32_t> MovePointsAfter;  // after each step
  std::vector<TUnitState> StateAfter;    // after each step
};

class WarUnitTurn : public ::testing::Test {
 protected:
  // Adds a team 1 unit on Start and gives team 1 the turn.
  IInternalWarUnit& Deploy(TWarUnitType Kind, TPoint Start) {
    // Start must be a cell that AddUnit accepts, because the unit found there is dereferenced
    // below without a check.
    EXPECT_TRUE(Manager.AddUnit(Kind, Start, 1));
    Manager.SetTeamTurn(1);
    return *Manager.GetUnitByCoord(Start);
  }
  // Tests compare this count before and after a command, so whatever setup has logged does not
  // matter.
  int32_t Records() const { return Manager.ActionsList().Count(); }

  // Declared before Manager, which takes its address: members are initialised in the order of
  // declaration.
  TWarField& Field = NewStandardField();
  TUnitManager& Manager = *new TUnitManager(&Field);
};

class WarUnitSteps : public WarUnitTurn, public ::testing::WithParamInterface<TStepCase> {};

TEST_P(WarUnitSteps, MovePointsAndStateFollowTheTerrainEntered) {
  const TStepCase& Case = GetParam();
  IInternalWarUnit& Unit = Deploy(Case.Kind, Case.Start);
  for (size_t I = 0; I < Case.Steps.size(); ++I) {
    ASSERT_TRUE(Unit.Move(Case.Steps[I])) << "step " << I << " is accepted";
    EXPECT_EQ(Unit.MovePoints(), Case.MovePointsAfter[I]) << "move points after step " << I;
    EXPECT_EQ(Unit.UnitState(), Case.StateAfter[I]) << "state after step " << I;
  }
  const int32_t Logged = Records();
  // Relies on each case ending with 0 move points; a new row that leaves some over could see this
  // step accepted.
  EXPECT_FALSE(Unit.Move(dDown)) << "a unit with no move points left stays where it is";
  EXPECT_EQ(Records(), Logged) << "a refused move logs nothing";
}

// A field cell costs one point, so the tank's 3 go 2, 1, 0 and its state turns to usMoved only at
// 0. One step into forest leaves nothing of the soldier's 2 or the tank's 3.
INSTANTIATE_TEST_SUITE_P(
    Kinds, WarUnitSteps,
    ::testing::Values(
        TStepCase{"TankOverField",
                  utTank,
                  {0, 0},
                  {dDown, dDown, dDown},
                  {2, 1, 0},
                  {usReady, usReady, usMoved}},
        TStepCase{
            "SoldierOverField", utSoldier, {0, 0}, {dRight, dRight}, {1, 0}, {usReady, usMoved}},
        TStepCase{"SoldierIntoForest", utSoldier, {1, 3}, {dRight}, {0}, {usMoved}},
        TStepCase{"TankIntoForest", utTank, {1, 4}, {dRight}, {0}, {usMoved}},
        TStepCase{"ArtilleryOneStep", utArtillery, {0, 0}, {dRight}, {0}, {usMoved}}),
    [](const ::testing::TestParamInfo<TStepCase>& Info) { return Info.param.Name; });

TEST_F(WarUnitTurn, UnitThatFiredNeitherMovesNorFiresUntilItsNextTurn) {
  IInternalWarUnit& Soldier = Deploy(utSoldier, {0, 0});
  // The shot is accepted although no other unit has been added, so firing needs no target.
  ASSERT_TRUE(Soldier.Shoot(0, 5));
  EXPECT_EQ(Soldier.UnitState(), usDone);
  EXPECT_EQ(Soldier.MovePoints(), 0) << "firing spends the move points";
  const int32_t Logged = Records();
  EXPECT_FALSE(Soldier.Move(dDown));
  EXPECT_FALSE(Soldier.Shoot(0, 5));
  EXPECT_EQ(Records(), Logged) << "refused commands log nothing";
  // The turn passes to team 2 and back. The unit is checked only after both calls, so the test
  // does not fix which of them readies it.
  Manager.SetTeamTurn(2);
  Manager.SetTeamTurn(1);
  EXPECT_EQ(Soldier.UnitState(), usReady) << "the team's next turn readies the unit";
  EXPECT_EQ(Soldier.MovePoints(), 2);
  EXPECT_TRUE(Soldier.Move(dDown));
}

TEST_F(WarUnitTurn, UnitThatHasMovedCanStillFire) {
  // Artillery has a single move point, so one step is enough to reach usMoved.
  IInternalWarUnit& Artillery = Deploy(utArtillery, {0, 0});
  ASSERT_TRUE(Artillery.Move(dDown));
  ASSERT_EQ(Artillery.UnitState(), usMoved);
  EXPECT_TRUE(Artillery.Shoot(5, 5)) << "a unit that has moved may still fire";
  EXPECT_EQ(Artillery.UnitState(), usDone);
}

TEST_F(WarUnitTurn, RefusedMoveKeepsCellAndMovePoints) {
  // The soldier's 2 points stay 2 after the lake, drop to 1 on the step up and stay 1 at the
  // border. That last point matters: the second refusal is then due to the border, not to spent
  // points.
  IInternalWarUnit& Soldier = Deploy(utSoldier, {3, 1});
  const int32_t Logged = Records();
  EXPECT_FALSE(Soldier.Move(dDown)) << "(3, 2) is a lake";
  EXPECT_TRUE(Soldier.Move(dUp)) << "the soldier can still step up to (3, 0)";
  EXPECT_EQ(Soldier.Coordinate(), (TPoint{3, 0}));
  EXPECT_FALSE(Soldier.Move(dUp)) << "(3, -1) lies outside the field";
  EXPECT_EQ(Soldier.Coordinate(), (TPoint{3, 0})) << "a refused move keeps the unit's cell";
  EXPECT_EQ(Soldier.MovePoints(), 1) << "a refused move keeps the move points";
  EXPECT_EQ(Records(), Logged + 1) << "only the accepted move is logged";
}

}  // namespace
