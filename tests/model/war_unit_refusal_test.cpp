// What a unit refuses on its own, without asking the rules engine, and what it keeps when the
// rules engine refuses. A recording manager shows whether the unit asked at all.
#include <gtest/gtest.h>

#include <functional>

#include "model/uSoldier.h"
#include "tests/model/model_test_support.h"

namespace {

class WarUnitCommands : public ::testing::Test {
 protected:
  // Runs after both members below have been made, so the manager exists before it is handed over.
  WarUnitCommands() { Soldier.SetUnitManager(&Manager); }

  // Made with new because the unit lives on after the fixture with this manager set; a plain
  // member would be gone by then.
  TRecordingUnitManager& Manager = *new TRecordingUnitManager;
  TSoldier& Soldier = NewUnit<TSoldier>(0, 0, 1);
};

using test_support::PrintTo;

struct TRefusalCase {
  const char* Name;
  int32_t Viewer;                          // the team whose turn it is
  std::function<void(TSoldier&)> Prepare;  // brings the unit into the refusing state
  std::function<bool(TSoldier&)> Command;
};

// The parameter comes from WithParamInterface, which is no test class itself, so the fixture keeps
// a single test base.
class WarUnitRefusesAlone : public WarUnitCommands,
                            public ::testing::WithParamInterface<TRefusalCase> {};

TEST_P(WarUnitRefusesAlone, WithoutAskingTheUnitManager) {
  const TRefusalCase& Case = GetParam();
  // The turn is set before Prepare because Fire succeeds only in the soldier's own team's turn.
  Soldier.SetCurrentTeam(Case.Viewer);
  Case.Prepare(Soldier);
  // Read after Prepare, which may ask the manager itself: after Fire the count is already 1, and
  // the refused command must leave it at 1.
  const int32_t AskedBefore = Manager.Calls;
  EXPECT_FALSE(Case.Command(Soldier));
  EXPECT_EQ(Manager.Calls, AskedBefore) << "the unit refused without asking the unit manager";
}

void Kill(TSoldier& Unit) {
  // The rows about dead units rely on 6 points being enough to kill a new soldier.
  Unit.TakeDamage(6);
}
void Fire(TSoldier& Unit) {
  // A failed ASSERT leaves only this helper, and needs it to return void; the failure is recorded,
  // but the calling test goes on.
  ASSERT_TRUE(Unit.Shoot(0, 5));
}
bool Move(TSoldier& Unit) {
  return Unit.Move(dDown);
}
bool Shoot(TSoldier& Unit) {
  return Unit.Shoot(0, 5);
}

// Most rows set the turn to team 1, the soldier's own, so that the prepared state is the reason
// for the refusal and not the turn. The rows with viewer 2 and 0 do the reverse: they prepare
// nothing and change only the turn.
INSTANTIATE_TEST_SUITE_P(
    Refusals, WarUnitRefusesAlone,
    ::testing::Values(TRefusalCase{"DeadUnitDoesNotMove", 1, Kill, Move},
                      TRefusalCase{"DeadUnitDoesNotMoveAfterBeingReadied", 1,
                                   [](TSoldier& Unit) {
                                     Kill(Unit);
                                     // Readying comes after the kill, so a unit that looked only
                                     // at its ready state or move points would obey.
                                     Unit.SetReady();
                                   },
                                   Move},
                      TRefusalCase{"UnitWithoutMovePointsDoesNotMove", 1,
                                   [](TSoldier& Unit) { Unit.SetMovePoints(0); }, Move},
                      TRefusalCase{"UnitWithNegativeMovePointsDoesNotMove", 1,
                                   [](TSoldier& Unit) { Unit.SetMovePoints(-1); }, Move},
                      TRefusalCase{"UnitThatFiredDoesNotMove", 1, Fire, Move},
                      TRefusalCase{"UnitThatFiredDoesNotFireAgain", 1, Fire, Shoot},
                      TRefusalCase{"DeadUnitDoesNotFire", 1, Kill, Shoot},
                      TRefusalCase{"DeadUnitDoesNotFireAfterBeingReadied", 1,
                                   [](TSoldier& Unit) {
                                     Kill(Unit);
                                     Unit.SetReady();
                                   },
                                   Shoot},
                      TRefusalCase{"UnitDoesNotFireInAnotherTeamsTurn", 2, [](TSoldier&) {}, Shoot},
                      TRefusalCase{"UnitDoesNotFireBeforeTheFirstTurn", 0, [](TSoldier&) {}, Shoot},
                      TRefusalCase{"PlacedUnitIsNotPlacedAgain", 0,
                                   [](TSoldier& Unit) {
                                     ASSERT_TRUE(Unit.Place({0, 1}));
                                   },
                                   [](TSoldier& Unit) {
                                     // Names a different cell than the first placement, so the
                                     // refusal comes from the unit being placed already.
                                     return Unit.Place({0, 2});
                                   }}),
    [](const ::testing::TestParamInfo<TRefusalCase>& Info) { return Info.param.Name; });

TEST_F(WarUnitCommands, FiringEndsTheTurnAndSpendsTheMovePoints) {
  Soldier.SetCurrentTeam(1);
  // The manager answers true and changes nothing, so the state and points checked below are set by
  // the unit itself.
  ASSERT_TRUE(Soldier.Shoot(0, 5));
  EXPECT_EQ(Soldier.UnitState(), usDone);
  EXPECT_EQ(Soldier.MovePoints(), 0);
}

TEST_F(WarUnitCommands, CommandsTheManagerRefusesLeaveTheUnitAsItWas) {
  Manager.Answer = false;
  EXPECT_FALSE(Soldier.Place({0, 1}));
  EXPECT_FALSE(Soldier.IsPlaced()) << "a refused placement leaves the unit unplaced";
  // Needed before Shoot: with no team's turn set, the unit would refuse alone and the count below
  // would be 2, not 3.
  Soldier.SetCurrentTeam(1);
  EXPECT_FALSE(Soldier.Move(dDown));
  // By the soldier's pattern (1, 1) is off both row and column of (0, 0) and lists no cell, yet
  // the shot is still put to the manager, as the count shows.
  EXPECT_FALSE(Soldier.Shoot(1, 1));
  EXPECT_EQ(Manager.Calls, 3) << "each of these commands was put to the unit manager";
  EXPECT_EQ(Soldier.UnitState(), usReady) << "a refused command changes no state";
  // Equal to the points a new soldier starts with.
  EXPECT_EQ(Soldier.MovePoints(), 2) << "a refused command spends no move points";
  Manager.Answer = true;
  EXPECT_TRUE(Soldier.Place({0, 1})) << "a refused command may be tried again at once";
  EXPECT_TRUE(Soldier.IsPlaced());
}

}  // namespace
