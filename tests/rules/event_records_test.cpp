// Which records each move and shot writes to the log, in which order and with which values,
// played by team 1 through its units' own commands on the standard map.
#include <vector>

#include "tests/rules/rules_test_support.h"

namespace {

using test_support::PrintTo;

// IsShot decides which of the last two fields is read: a shot uses Target and a move uses
// Direction, so the other one may hold a filler, as it does in the two helpers below.
struct TCommand {
  int32_t Unit;  // roster position of the unit commanded
  bool IsShot;
  TDirection Direction;  // for a move
  TPoint Target;         // for a shot
};

TCommand MoveOf(int32_t Unit, TDirection Direction) {
  return {Unit, false, Direction, {}};
}
TCommand ShotOf(int32_t Unit, TPoint Target) {
  return {Unit, true, dRight, Target};
}

// Units are deployed in the order listed, so a unit's place in Units is the roster position that
// Command.Unit and each record's fourth value name. A unit's own fourth value is the damage it
// starts with: a soldier given 2 has 4 of its 6 health left, and an artillery given 4 is dead
// before the command. A record ends with the health of its unit when the record was written.
struct TEventCase {
  const char* Name;
  std::vector<TUnitSpec> Units;
  TCommand Command;
  bool Answer;
  std::vector<TRecordSpec> Records;
};

// Adds a case value to the shared rules fixture, so one test body serves all the groups of cases
// below and a new case is only a new entry.
class EventRecords : public RulesTest, public ::testing::WithParamInterface<TEventCase> {};

TEST_P(EventRecords, AreWrittenInTheirFixedOrder) {
  const TEventCase& Case = GetParam();
  Deploy(Case.Units);
  Manager.SetTeamTurn(1);
  // Taken after the deployment and the turn switch, so that whatever these wrote to the log stays
  // out of the comparison.
  const int32_t First = LogCount();
  IInternalWarUnit& Commanded = Unit(Case.Command.Unit);
  const bool Answer = Case.Command.IsShot
                          ? Commanded.Shoot(Case.Command.Target.X, Case.Command.Target.Y)
                          : Commanded.Move(Case.Command.Direction);
  EXPECT_EQ(Answer, Case.Answer);
  // A refused command has an empty list in its case, so this line also checks that a refusal
  // writes nothing.
  EXPECT_EQ(RecordsFrom(First), Case.Records);
}

// GoogleTest builds the full test name from this, so each case in a group needs a name of its own,
// made of letters, digits and underscores only.
std::string CaseName(const ::testing::TestParamInfo<TEventCase>& Info) {
  return Info.param.Name;
}

// An accepted move writes one record, from the old cell to the new one, with the mover's health
// unchanged: a soldier that starts with 2 damage logs 4. Down adds 1 to Y, so the lake that
// refuses the move from (3, 1) lies at (3, 2). A living unit blocks its cell whichever team it is
// on, while an artillery with 4 damage has no health left and no longer blocks (1, 0).
INSTANTIATE_TEST_SUITE_P(
    Moves, EventRecords,
    ::testing::Values(
        TEventCase{"AcceptedMoveLogsTheStepWithTheMoversHealth",
                   {{utSoldier, {0, 0}, 1, 2}},
                   MoveOf(0, dDown),
                   true,
                   {{atMove, {0, 0}, {0, 1}, 0, 4}}},
        TEventCase{
            "MoveOffTheFieldIsRefused", {{utSoldier, {0, 0}, 1}}, MoveOf(0, dLeft), false, {}},
        TEventCase{"MoveIntoALakeIsRefused", {{utSoldier, {3, 1}, 1}}, MoveOf(0, dDown), false, {}},
        TEventCase{"MoveOntoALivingUnitIsRefused",
                   {{utSoldier, {0, 0}, 1}, {utSoldier, {1, 0}, 2}},
                   MoveOf(0, dRight),
                   false,
                   {}},
        TEventCase{"MoveOntoAFriendIsRefused",
                   {{utSoldier, {0, 0}, 1}, {utTank, {0, 1}, 1}},
                   MoveOf(0, dDown),
                   false,
                   {}},
        TEventCase{"MoveOntoACellWhereOnlyTheDeadLieIsAccepted",
                   {{utSoldier, {0, 0}, 1}, {utArtillery, {1, 0}, 2, 4}},
                   MoveOf(0, dRight),
                   true,
                   {{atMove, {0, 0}, {1, 0}, 0, 6}}},
        TEventCase{"MoveOfAnotherTeamsUnitIsRefused",
                   {{utSoldier, {7, 0}, 2}},
                   MoveOf(0, dLeft),
                   false,
                   {}}),
    CaseName);

// The shot record ends at the first cell of the path and not at the target: from (0, 0) towards
// (0, 7) it ends at (0, 1). A soldier's shot reaches two cells and takes 2 health, a tank's takes
// 3. The forest at (2, 3) spares a soldier 1, so its 6 becomes 5, while a tank at (3, 3) drops by
// the full 3, from 9 to 6. The first living unit on the path takes the only hit, friend or enemy.
// With nobody hit, an explosion is logged at the path's last cell, provided that cell is on the
// field.
INSTANTIATE_TEST_SUITE_P(
    LineShots, EventRecords,
    ::testing::Values(
        TEventCase{"WorkedExampleSoldierInAForestLosesOnePointLess",
                   {{utSoldier, {2, 1}, 1}, {utSoldier, {2, 3}, 2}},
                   ShotOf(0, {2, 5}),
                   true,
                   {{atShoot, {2, 1}, {2, 2}, 0, 6}, {atTakeDamage, {2, 3}, {2, 3}, 1, 5}}},
        TEventCase{"HitThatTheVictimSurvives",
                   {{utSoldier, {0, 0}, 1}, {utTank, {0, 2}, 2}},
                   ShotOf(0, {0, 5}),
                   true,
                   {{atShoot, {0, 0}, {0, 1}, 0, 6}, {atTakeDamage, {0, 2}, {0, 2}, 1, 7}}},
        TEventCase{"TankInAForestLosesTheFullAmount",
                   {{utTank, {0, 3}, 1}, {utTank, {3, 3}, 2}},
                   ShotOf(0, {7, 3}),
                   true,
                   {{atShoot, {0, 3}, {1, 3}, 0, 9}, {atTakeDamage, {3, 3}, {3, 3}, 1, 6}}},
        TEventCase{"KillLogsTheDamageThenTheDeathWithHealthBelowZero",
                   {{utTank, {0, 0}, 1}, {utArtillery, {2, 0}, 2, 3}},
                   ShotOf(0, {5, 0}),
                   true,
                   {{atShoot, {0, 0}, {1, 0}, 0, 9},
                    {atTakeDamage, {2, 0}, {2, 0}, 1, -2},
                    {atDie, {2, 0}, {2, 0}, 1, -2}}},
        TEventCase{"MissWithTheLastCellOnTheFieldExplodesThere",
                   {{utSoldier, {0, 0}, 1}},
                   ShotOf(0, {0, 7}),
                   true,
                   {{atShoot, {0, 0}, {0, 1}, 0, 6}, {atExplosion, {0, 2}, {0, 2}, 0, 6}}},
        TEventCase{"MissEndingOnALakeExplodesOnTheLake",
                   {{utSoldier, {3, 0}, 1}},
                   ShotOf(0, {3, 7}),
                   true,
                   {{atShoot, {3, 0}, {3, 1}, 0, 6}, {atExplosion, {3, 2}, {3, 2}, 0, 6}}},
        TEventCase{"MissWithTheLastCellOffTheFieldLogsOnlyTheShot",
                   {{utSoldier, {0, 4}, 1}},
                   ShotOf(0, {-3, 4}),
                   true,
                   {{atShoot, {0, 4}, {-1, 4}, 0, 6}}},
        TEventCase{"FriendFirstOnThePathShieldsTheEnemyBehind",
                   {{utSoldier, {0, 0}, 1}, {utSoldier, {0, 1}, 1}, {utSoldier, {0, 2}, 2}},
                   ShotOf(0, {0, 7}),
                   true,
                   {{atShoot, {0, 0}, {0, 1}, 0, 6}, {atTakeDamage, {0, 1}, {0, 1}, 1, 4}}},
        TEventCase{"DeadUnitOnThePathLetsTheShotPass",
                   {{utSoldier, {0, 0}, 1}, {utArtillery, {0, 1}, 2, 4}, {utSoldier, {0, 2}, 2}},
                   ShotOf(0, {0, 7}),
                   true,
                   {{atShoot, {0, 0}, {0, 1}, 0, 6}, {atTakeDamage, {0, 2}, {0, 2}, 2, 4}}},
        TEventCase{"SoldierAtItsOwnCellStrikesItselfOnce",
                   {{utSoldier, {1, 1}, 1}},
                   ShotOf(0, {1, 1}),
                   true,
                   {{atShoot, {1, 1}, {1, 1}, 0, 6}, {atTakeDamage, {1, 1}, {1, 1}, 0, 4}}},
        TEventCase{"TankAtItsOwnCellStrikesItselfOnce",
                   {{utTank, {1, 1}, 1}},
                   ShotOf(0, {1, 1}),
                   true,
                   {{atShoot, {1, 1}, {1, 1}, 0, 9}, {atTakeDamage, {1, 1}, {1, 1}, 0, 6}}},
        TEventCase{"ShotOffTheRowAndColumnIsRefused",
                   {{utSoldier, {0, 0}, 1}},
                   ShotOf(0, {1, 1}),
                   false,
                   {}},
        TEventCase{"ShotOfAnotherTeamsUnitIsRefused",
                   {{utSoldier, {7, 0}, 2}},
                   ShotOf(0, {7, 5}),
                   false,
                   {}}),
    CaseName);

// The blast covers the target and its eight neighbours, and the records keep its corners even off
// the field: a target of (0, 0) gives (-1, -1) to (1, 1). Units are struck by rising X and then Y,
// whatever their roster order, so the first case names units 1, 0, 2, 4, 3. Each loses 2, except
// the soldier in the forest at (2, 3), which loses 1. A shooter killed by its own blast does not
// end it: in the second case the artillery at (1, 1) dies at 0, yet (1, 2) is still struck
// afterwards.
INSTANTIATE_TEST_SUITE_P(
    AreaShots, EventRecords,
    ::testing::Values(
        TEventCase{"BlastStrikesEveryUnitInTheBlockInListOrderTheShooterToo",
                   {{utArtillery, {1, 1}, 1},
                    {utSoldier, {0, 1}, 2},
                    {utSoldier, {1, 3}, 1},
                    {utSoldier, {2, 3}, 2},
                    {utTank, {2, 2}, 2}},
                   ShotOf(0, {1, 2}),
                   true,
                   {{atShoot, {1, 1}, {0, 1}, 0, 4},
                    {atExplosion, {0, 1}, {2, 3}, 0, 4},
                    {atTakeDamage, {0, 1}, {0, 1}, 1, 4},
                    {atTakeDamage, {1, 1}, {1, 1}, 0, 2},
                    {atTakeDamage, {1, 3}, {1, 3}, 2, 4},
                    {atTakeDamage, {2, 2}, {2, 2}, 4, 7},
                    {atTakeDamage, {2, 3}, {2, 3}, 3, 5}}},
        TEventCase{
            "BlastKillingEnemiesAndTheShooterLogsEachDeathAfterItsDamage",
            {{utArtillery, {1, 1}, 1, 2}, {utSoldier, {0, 0}, 2, 5}, {utArtillery, {1, 2}, 2, 2}},
            ShotOf(0, {0, 1}),
            true,
            {{atShoot, {1, 1}, {-1, 0}, 0, 2},
             {atExplosion, {-1, 0}, {1, 2}, 0, 2},
             {atTakeDamage, {0, 0}, {0, 0}, 1, -1},
             {atDie, {0, 0}, {0, 0}, 1, -1},
             {atTakeDamage, {1, 1}, {1, 1}, 0, 0},
             {atDie, {1, 1}, {1, 1}, 0, 0},
             {atTakeDamage, {1, 2}, {1, 2}, 2, 0},
             {atDie, {1, 2}, {1, 2}, 2, 0}}},
        TEventCase{"BlastAtACornerReachesOffTheField",
                   {{utArtillery, {0, 7}, 1}, {utSoldier, {1, 1}, 2}},
                   ShotOf(0, {0, 0}),
                   true,
                   {{atShoot, {0, 7}, {-1, -1}, 0, 4},
                    {atExplosion, {-1, -1}, {1, 1}, 0, 4},
                    {atTakeDamage, {1, 1}, {1, 1}, 1, 4}}},
        TEventCase{"BlastStrikingNobodyLogsTheShotAndTheBlastOnly",
                   {{utArtillery, {0, 7}, 1}, {utSoldier, {7, 7}, 2}},
                   ShotOf(0, {5, 0}),
                   true,
                   {{atShoot, {0, 7}, {4, -1}, 0, 4}, {atExplosion, {4, -1}, {6, 1}, 0, 4}}},
        TEventCase{"BlastPassesOverTheDead",
                   {{utArtillery, {0, 7}, 1}, {utSoldier, {5, 5}, 2, 6}},
                   ShotOf(0, {5, 5}),
                   true,
                   {{atShoot, {0, 7}, {4, 4}, 0, 4}, {atExplosion, {4, 4}, {6, 6}, 0, 4}}}),
    CaseName);

// With no cell to strike, the shot must be refused before even its opening record is written.
TEST_F(RulesTest, ShotWithAnEmptyListIsRefusedAndLogsNothing) {
  Deploy({{utSoldier, {0, 0}, 1}});
  Manager.SetTeamTurn(1);
  const int32_t First = LogCount();
  EXPECT_FALSE(Manager.ReleaseShot(&Unit(0), {}));
  EXPECT_EQ(LogCount(), First);
}

// The hit has a strength of 1 and the forest at (2, 3) takes off 1, so the soldier stays at 6. The
// record is still due, which means that a damage record alone does not prove a loss of health.
TEST_F(RulesTest, HitNoGreaterThanTheCoverStillLogsTheDamage) {
  Deploy({{utSoldier, {0, 0}, 1}, {utSoldier, {2, 3}, 2}});
  Manager.SetTeamTurn(1);
  const int32_t First = LogCount();
  // ReleaseShot takes the cells as given: (2, 3) shares neither row nor column with (0, 0), a shot
  // that a soldier's own Shoot refuses.
  EXPECT_TRUE(Manager.ReleaseShot(&Unit(0), {{{2, 3}, 1, dtConsecutive}}));
  const std::vector<TRecordSpec> Expected = {{atShoot, {0, 0}, {2, 3}, 0, 6},
                                             {atTakeDamage, {2, 3}, {2, 3}, 1, 6}};
  EXPECT_EQ(RecordsFrom(First), Expected) << "the soldier in the forest keeps its health";
}

TEST_F(RulesTest, BlastReachingOffTheFieldSparesUnitsNotYetPlaced) {
  // Added before the deployment, so it takes roster position 0 and the artillery position 1, the
  // number used for the shooter and in the records below.
  IInternalWarUnit& Waiting = AddUnplaced(utSoldier, 2);
  Deploy({{utArtillery, {0, 7}, 1}});
  Manager.SetTeamTurn(1);
  const int32_t First = LogCount();
  ASSERT_TRUE(Unit(1).Shoot(0, 0)) << "the blast covers (-1, -1), where unplaced units wait";
  const std::vector<TRecordSpec> Expected = {{atShoot, {0, 7}, {-1, -1}, 1, 4},
                                             {atExplosion, {-1, -1}, {1, 1}, 1, 4}};
  EXPECT_EQ(RecordsFrom(First), Expected) << "a unit that has not arrived is not struck";
  EXPECT_EQ(Waiting.Health(), 6);
}

}  // namespace
