/*
 * Follows a match step by step and compares the state the engine leaves with a second account of
 * the rules kept here. The new log records are read first, because the deaths found in them drive
 * the recomputed lights, and both are then held against what the units show. Some facts cannot be
 * read from one state and are carried between calls: how much of the log is checked, who has
 * arrived, died or is lit, and each unit's last readiness. CheckAfter must therefore follow every
 * step, in order, or a later step is blamed for changes made by a missed one.
 */
#include "tests/rules/match_checker.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>

#include "model/uUnitKinds.h"
#include "tests/model/model_test_support.h"
#include "tests/rules/rules_oracle.h"

namespace {

bool IsCommand(TStepKind Kind) {
  return Kind == TStepKind::Move || Kind == TStepKind::Shoot || Kind == TStepKind::Place;
}

// Steps after which the engine looks again at the state the step left.
bool RefreshesAtTheEnd(TStep Step) {
  // A placement brings a look even when it is refused, a move only when it is accepted. Shots are
  // absent because FollowTheLights works out their looks itself.
  return Step.Kind == TStepKind::SelectTeam || Step.Kind == TStepKind::Place ||
         Step.Kind == TStepKind::Look || (Step.Kind == TStepKind::Move && Step.Answer);
}

}  // namespace

TMatchChecker::TMatchChecker(TUnitManager& Manager)
    : FManager(Manager), FEnemies(Manager.GetVisibleUnitsList(0)) {}

void TMatchChecker::CheckAfter(TStep Step) {
  // Has to come first: it brings FLives up to date for CheckMasks and supplies the deaths for the
  // lights, which CheckMasks needs in turn.
  const std::vector<IInternalWarUnit*> Died = CheckNewRecords(Step);
  FollowTheLights(Step, Died);
  CheckMasks();
  CheckReadiness(Step);
  CheckCells();
  CheckLists();
}

std::vector<IInternalWarUnit*> TMatchChecker::CheckNewRecords(TStep Step) {
  const TActionList& Log = FManager.ActionsList();
  const int32_t First = FRecordsChecked;
  std::vector<IInternalWarUnit*> Died;
  for (; FRecordsChecked < Log.Count(); ++FRecordsChecked)
    CheckRecord(FRecordsChecked, Log.Item(FRecordsChecked), Died);
  const int32_t Added = Log.Count() - First;
  if (IsCommand(Step.Kind) && !Step.Answer) {
    EXPECT_EQ(Added, 0) << "a refused command logs nothing";
  }
  if (Step.Kind == TStepKind::Move && Step.Answer) {
    EXPECT_EQ(Added, 1) << "an accepted move logs one step";
  }
  if (Step.Kind == TStepKind::Place && Step.Answer) {
    EXPECT_EQ(Added, 1) << "an accepted placement logs one arrival";
  }
  // Without the test of Added, Item(First) would read past the end of the log when the shot wrote
  // nothing.
  if (Step.Kind == TStepKind::Shoot && Step.Answer && Added > 0) {
    EXPECT_EQ(Log.Item(First).ActionType, atShoot) << "a shot's records open with the shot";
  }
  return Died;
}

void TMatchChecker::CheckRecord(int32_t Index, const TAction& Record,
                                std::vector<IInternalWarUnit*>& Died) {
  IInternalWarUnit* Unit = Record.FUnit.Get();
  // A failed ASSERT leaves only this function, so CheckNewRecords still goes on to the next
  // record.
  ASSERT_NE(Unit, nullptr) << "record " << Index << " names a unit";
  ASSERT_LE(Record.ActionType, atExplosion) << "record " << Index << " has a known kind";
  TLife& Life = FLives[Unit];
  if (Record.ActionType == atAdd) {
    EXPECT_FALSE(Life.Added) << "record " << Index << ": a unit arrives once";
    EXPECT_EQ(Record.Health, FullHealth(Unit->UnitType())) << "a unit arrives at full health";
    EXPECT_EQ(Record.BeginPoint, Record.EndPoint);
    Life.Added = true;
    return;
  }
  EXPECT_TRUE(Life.Added) << "record " << Index << " of kind " << int(Record.ActionType)
                          << " names a unit that has arrived";
  EXPECT_FALSE(Life.Died) << "record " << Index << " names a unit that has not died";
  const TActionList& Log = FManager.ActionsList();
  if (Record.ActionType == atMove) {
    // The two distances must add up to 1: (0, 0) to (0, 1) passes, while a diagonal step gives 2
    // and standing still gives 0.
    EXPECT_EQ(std::abs(Record.EndPoint.X - Record.BeginPoint.X) +
                  std::abs(Record.EndPoint.Y - Record.BeginPoint.Y),
              1)
        << "a move goes to a neighbouring cell";
  }
  // Health of exactly 0 is already fatal. The step is over when this runs, so the death must be in
  // the log by now.
  if (Record.ActionType == atTakeDamage && Record.Health <= 0) {
    ASSERT_LT(Index + 1, Log.Count()) << "a fatal hit is followed by the death";
    EXPECT_EQ(Log.Item(Index + 1).ActionType, atDie) << "a fatal hit is followed by the death";
  }
  if (Record.ActionType == atDie) {
    const TAction Hit = Log.Item(Index - 1);
    EXPECT_EQ(Hit.ActionType, atTakeDamage) << "a death directly follows the fatal hit";
    EXPECT_EQ(Hit.FUnit.Get(), Unit) << "a death follows its own unit's hit";
    EXPECT_EQ(Hit.BeginPoint, Record.BeginPoint);
    EXPECT_EQ(Hit.EndPoint, Record.EndPoint);
    EXPECT_EQ(Hit.Health, Record.Health) << "a death repeats the fatal hit's health";
    EXPECT_LE(Record.Health, 0) << "a unit dies at health 0 or below";
    Life.Died = true;
    // Kept in log order, since FollowTheLights replays the looks of a shot from it.
    Died.push_back(Unit);
  }
}

// The lit flags as a re-computation: put out at each team switch for every unit not of the new
// team, then set by every look the engine takes. A shot looks first (the shooter's player aims
// at what it sees) and again after each death, while the units that die later in the shot still
// stand.
void TMatchChecker::FollowTheLights(TStep Step, const std::vector<IInternalWarUnit*>& Died) {
  // Units of the team that now has the turn keep their lights: a switch to team 2 leaves its units
  // lit as team 1 saw them, and the switch back puts them out.
  if (Step.Kind == TStepKind::SelectTeam)
    std::erase_if(FLit, [Team = FManager.CurrentTeam()](IInternalWarUnit* Unit) {
      return Unit->Team() != Team;
    });
  // For a shot that kills A and then B, the looks are taken with A and B still standing, then with
  // B alone, then with neither. A shot without deaths gets the first look only. Other steps start
  // at 1, so with no deaths the loop does not run at all.
  size_t Deaths = Step.Kind == TStepKind::Shoot ? 0 : 1;
  for (; Deaths <= Died.size(); ++Deaths)
    LightWhatIsSeen(std::set<IInternalWarUnit*>(Died.begin() + Deaths, Died.end()));
  if (RefreshesAtTheEnd(Step)) LightWhatIsSeen({});
}

// The roster already shows the state after the whole step, so units that fell later than the look
// being replayed are passed in and counted as living. Lights are only added here, and a unit seen
// twice is held once.
void TMatchChecker::LightWhatIsSeen(const std::set<IInternalWarUnit*>& StillAlive) {
  const int32_t Team = FManager.CurrentTeam();
  const auto IsDead = [&StillAlive](IInternalWarUnit* Unit) {
    return Unit->IsDead() && !StillAlive.count(Unit);
  };
  for (IInternalWarUnit* Unit : Sightings(FManager.GetUnitsList(), Team, IsDead))
    FLit.insert(Unit);
}

// The checks below run for every unit and cell after every step, so they compare plainly and
// report only what fails.
void TMatchChecker::CheckMasks() {
  const int32_t Team = FManager.CurrentTeam();
  for (const auto& Unit : FManager.GetUnitsList()) {
    const bool Shown = Unit->Team() == Team || FLit.count(Unit.Get());
    if (Unit->GetCoordinate() != (Shown ? Unit->Coordinate() : TPoint{-1, -1}) ||
        Unit->GetHealth() != (Shown ? Unit->Health() : -1) ||
        Unit->GetUnitType() != (Shown ? Unit->UnitType() : utError))
      ADD_FAILURE() << "a unit shows its cell, health and kind only to its own team and to a team "
                       "that has seen it since the turn began";
    if (Unit->IsVisible() != (FLit.count(Unit.Get()) > 0))
      ADD_FAILURE() << "a unit is lit exactly when a look has seen it since its team last lost "
                       "the turn";
    if (Unit->Team() != Team && Unit->MovePoints() != -1)
      ADD_FAILURE() << "move points stay hidden from other teams";
    // A unit the log has not named gets a blank entry here, so it must be alive.
    if (Unit->IsDead() != FLives[Unit.Get()].Died)
      ADD_FAILURE() << "a unit is dead exactly once its death is logged";
    if (Unit->IsDead() != (Unit->Health() <= 0))
      ADD_FAILURE() << "a unit is dead exactly at health 0 or below";
  }
}

// A team's turn readies its units, the dead too, and nothing else does; only the unit that an
// accepted move or shot commands spends its move points or changes its state.
void TMatchChecker::CheckReadiness(TStep Step) {
  const int32_t Team = FManager.CurrentTeam();
  const bool Commanded =
      (Step.Kind == TStepKind::Move || Step.Kind == TStepKind::Shoot) && Step.Answer;
  int32_t Changed = 0;
  for (const auto& Unit : FManager.GetUnitsList()) {
    const std::pair<TUnitState, int32_t> Now = {Unit->UnitState(), Unit->MovePoints()};
    // A unit met for the first time has no entry, so it is not counted as changed.
    const auto Before = FReadiness.find(Unit.Get());
    if (Step.Kind == TStepKind::SelectTeam && Unit->Team() == Team) {
      if (Now != std::pair(usReady, UnitKind(Unit->UnitType()).MovePoints))
        ADD_FAILURE() << "the team's turn readies each of its units, the dead too";
    } else if (Before != FReadiness.end()) {
      // A team switch changes which move points are shown, not what they are.
      const bool Same = Step.Kind == TStepKind::SelectTeam ? Now.first == Before->second.first
                                                           : Now == Before->second;
      if (!Same) ++Changed;
    }
    FReadiness[Unit.Get()] = Now;
  }
  if (Changed > (Commanded ? 1 : 0))
    ADD_FAILURE() << "only the commanded unit of an accepted move or shot changes its state or "
                     "move points";
}

void TMatchChecker::CheckCells() {
  const TInternalUnitList& Roster = FManager.GetUnitsList();
  std::set<std::pair<int32_t, int32_t>> Taken;
  for (const auto& Unit : Roster) {
    const TPoint Cell = Unit->Coordinate();
    const TTerrain Terrain = FManager.WarField()->Terrain(Cell);
    if (!Unit->IsPlaced() && Cell != TPoint{-1, -1})
      ADD_FAILURE() << "an unplaced unit stands nowhere";
    if (Unit->IsPlaced() && Terrain != tField && Terrain != tForest)
      ADD_FAILURE() << "a placed unit stands on open ground";
    // The insertion comes last in the condition, so only living, placed units claim a cell and any
    // number of dead may lie under one of them.
    if (Unit->IsPlaced() && !Unit->IsDead() && !Taken.insert({Cell.X, Cell.Y}).second)
      ADD_FAILURE() << "at most one living unit stands on a cell";
  }
  // The range goes one cell beyond the 8 by 8 field on each side, so it also asks for (-1, -1),
  // where units not yet placed wait.
  for (int32_t X = -1; X <= 8; ++X)
    for (int32_t Y = -1; Y <= 8; ++Y)
      if (FManager.GetUnitByCoord(X, Y) != ScanForLivingUnit(Roster, {X, Y}))
        ADD_FAILURE() << "the lookup of (" << X << ", " << Y
                      << ") answers what a scan of the roster finds";
}

void TMatchChecker::CheckLists() {
  const TInternalUnitList& Roster = FManager.GetUnitsList();
  const int32_t Team = FManager.CurrentTeam();
  std::vector<IEnemyWarUnit*> Listed;
  for (int32_t I = 0; I < FEnemies.Count(); ++I)
    Listed.push_back(FEnemies.Item(I));
  EXPECT_EQ(Listed, ExpectedEnemies(Roster, Team))
      << "the enemy list holds each sighting by the team's units, in scan order";
  std::vector<IWarUnit*> Own, Expected;
  const TWarUnitList& TeamUnits = FManager.GetTeamUnitsList(Team);
  for (int32_t I = 0; I < TeamUnits.Count(); ++I)
    Own.push_back(TeamUnits.Item(I));
  // The dead are not filtered out: a team's list keeps them at their roster places.
  for (const auto& Unit : Roster)
    if (Unit->Team() == Team) Expected.push_back(Unit.Get());
  EXPECT_EQ(Own, Expected) << "the team's list holds its units in roster order";
  EXPECT_EQ(FManager.GameOver(), GameOverByCount(Roster))
      << "the game is over when the living belong to one team at most";
}
