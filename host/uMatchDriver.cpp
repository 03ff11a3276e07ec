/*
 * Plays a match from army counts to its outcome by calling the players' entries. PlayMatch runs
 * the stages in a fixed order: create units, load the players, initialise, place, check the
 * placement, play rounds, finalise. The stages share one unit manager, and a row's position in the
 * player table gives its team, row 0 being team 1.
 */
#include "host/uMatchDriver.h"

#include <algorithm>

#include "host/uArmyCount.h"
#include "host/uHostExports.h"
#include "rules/uUnitManager.h"

namespace {

constexpr TWarUnitType ArmyKinds[] = {utSoldier, utTank, utArtillery};

void CreateArmies(TUnitManager& UnitManager, const TArmyCounts& Counts) {
  for (size_t Box = 0; Box < Counts.size(); ++Box) {
    // Counts holds three boxes a team in the order of ArmyKinds: box 4 gives 4 / 3 + 1 = team 2
    // and 4 % 3 = 1, a tank.
    const int32_t Team = int32_t(Box / 3) + 1;
    const int32_t Count = ArmyCount(Counts[Box]);
    for (int32_t I = 0; I < Count; ++I)
      UnitManager.AddUnit(ArmyKinds[Box % 3], Team);
  }
}

// Only the first two rows command armies: they alone are initialised, place and are finalised.
size_t ArmyRows(const std::vector<TDLLInfo>& Players) {
  return std::min<size_t>(Players.size(), 2);
}

// Entry picks the member to call, so one loop serves Initialize and Finalize; a row where it is
// null is passed over.
void CallSimple(const std::vector<TDLLInfo>& Players, TSimpleProcedure TDLLInfo::*Entry) {
  for (size_t Row = 0; Row < ArmyRows(Players); ++Row)
    if (const TSimpleProcedure Procedure = Players[Row].*Entry) Procedure();
}

void PlaceArmies(TUnitManager& UnitManager, const std::vector<TDLLInfo>& Players) {
  for (size_t Row = 0; Row < ArmyRows(Players); ++Row) {
    if (!Players[Row].Place) continue;
    const int32_t Team = int32_t(Row) + 1;
    Players[Row].Place(Team, &UnitManager.GetTeamUnitsList(Team), UnitManager.WarField());
  }
}

// Answers whether the game is over after the turn.
bool PlayTurn(TUnitManager& UnitManager, const TDLLInfo& Player, int32_t Team) {
  UnitManager.SetTeamTurn(Team);
  const TEnemyUnitList& EnemyUnits = UnitManager.GetVisibleUnitsList(Team);
  const TWarUnitList& YourUnits = UnitManager.GetTeamUnitsList(Team);
  Player.Proceed(&YourUnits, &EnemyUnits, UnitManager.WarField());
  return UnitManager.GameOver();
}

// Answers the number of rounds started. Only the answer after the last row's turn decides, so
// every row plays out the round in which a team falls.
int32_t PlayRounds(TUnitManager& UnitManager, const std::vector<TDLLInfo>& Players,
                   const TMatchHooks& Hooks, bool& GameOver) {
  int32_t Rounds = 0;
  GameOver = false;
  do {
    ++Rounds;
    // With no rows no turn is played, GameOver stays false and the count runs to RoundLimit.
    for (size_t Row = 0; Row < Players.size(); ++Row) {
      if (Hooks.TurnBegins) Hooks.TurnBegins(Rounds, int32_t(Row) + 1);
      GameOver = PlayTurn(UnitManager, Players[Row], int32_t(Row) + 1);
    }
  } while (!GameOver && Rounds < RoundLimit);
  return Rounds;
}

}  // namespace

TMatchResult PlayMatch(TUnitManager& UnitManager, const TArmyCounts& Counts,
                       const std::vector<TDLLInfo>& Players, const TMatchHooks& Hooks) {
  SetMatchUnitManager(&UnitManager);
  CreateArmies(UnitManager, Counts);
  // Players refers to the caller's table, so rows this hook adds to it are there for the steps
  // below.
  if (Hooks.LoadPlayers) Hooks.LoadPlayers();
  UnitManager.SetTeamTurn(0);
  CallSimple(Players, &TDLLInfo::Initialize);
  PlaceArmies(UnitManager, Players);
  // The empty caption leaves the main window's title as it was.
  if (!UnitManager.PlaceUnits()) return {TMatchOutcome::PlacementFailed, 0, ""};
  if (Hooks.Pause) Hooks.Pause(PlacementPause);
  bool GameOver = false;
  const int32_t Rounds = PlayRounds(UnitManager, Players, Hooks, GameOver);
  CallSimple(Players, &TDLLInfo::Finalize);
  // A game that ends in the very last round still gives Finished, as GameOver is what decides
  // here, not the count.
  return {GameOver ? TMatchOutcome::Finished : TMatchOutcome::RoundLimit, Rounds,
          std::to_string(Rounds) + " ходов"};
}
