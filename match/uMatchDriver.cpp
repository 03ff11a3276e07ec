/*
 * Drives a match through fixed stages: armies are created, seats are loaded, the first two seats
 * initialise and place, rounds are played, the result is decided, and only then are those two
 * seats finalised. PlayMatch supplies a loader to PlaySeats, which passes the loaded seats to
 * Played, and Played runs one TMatch over them. A fault reason from an entry point goes through
 * Check into the match's Fault and stops the stage, and Played reads that member to tell a forfeit
 * from a played match.
 */
#include "match/uMatchDriver.h"

#include <algorithm>

#include "match/uHostExports.h"
#include "match/uLibrarySeat.h"
#include "model/uArmy.h"
#include "rules/uUnitManager.h"

namespace {

// With three kinds, box 4 belongs to team 4 / 3 + 1 = 2 and to kind 4 % 3 = 1. A count of 0 or
// less adds nothing.
void CreateArmies(TUnitManager& UnitManager, const TArmyCounts& Counts) {
  for (size_t Box = 0; Box < Counts.size(); ++Box) {
    const int32_t Team = int32_t(Box / ArmyKindCount) + 1;
    const int32_t Count = ArmyCount(Counts[Box]);
    for (int32_t I = 0; I < Count; ++I)
      UnitManager.AddUnit(ArmyKinds[Box % ArmyKindCount].Type, Team);
  }
}

// One match as it is played: the seats, the round reached, and the fault that ended it.
class TMatch {
 public:
  TMatch(TUnitManager& UnitManager, TSeats& Seats, const TMatchHooks& Hooks)
      : FUnitManager(UnitManager), FSeats(Seats), FHooks(Hooks) {}

  // Each answers false once a seat has faulted.
  bool Initialize();
  bool PlaceArmies();
  // Answers the number of rounds started.
  int32_t PlayRounds(bool& GameOver);
  void Finalize();

  std::optional<TFault> Fault;

 private:
  // Only the first two seats command armies: they alone are initialised, place and are
  // finalised.
  size_t ArmySeats() const { return std::min<size_t>(FSeats.size(), 2); }
  bool Check(size_t Seat, TEntry Entry, TFaultReason Reason);
  bool PlayTurn(size_t Seat, bool& GameOver);

  TUnitManager& FUnitManager;
  TSeats& FSeats;
  const TMatchHooks& FHooks;
  int32_t FRound = 0;
};

// An empty Reason means the call went well. FRound is still 0 during initialisation and placement,
// so faults there carry round 0, while one in Finalize carries the last round started.
bool TMatch::Check(size_t Seat, TEntry Entry, TFaultReason Reason) {
  if (!Reason) return true;
  Fault = TFault{int32_t(Seat) + 1, FSeats[Seat]->FileName(), Entry, FRound, std::move(*Reason)};
  return false;
}

bool TMatch::Initialize() {
  for (size_t Seat = 0; Seat < ArmySeats(); ++Seat)
    if (FSeats[Seat]->HasInitialize() &&
        !Check(Seat, TEntry::Initialize, FSeats[Seat]->Initialize()))
      return false;
  return true;
}

bool TMatch::PlaceArmies() {
  for (size_t Seat = 0; Seat < ArmySeats(); ++Seat) {
    if (!FSeats[Seat]->HasPlace()) continue;
    const int32_t Team = int32_t(Seat) + 1;
    const TFaultReason Reason =
        FSeats[Seat]->Place(Team, &FUnitManager.GetTeamUnitsList(Team), FUnitManager.WarField());
    if (!Check(Seat, TEntry::PlaceUnits, Reason)) return false;
  }
  return true;
}

bool TMatch::PlayTurn(size_t Seat, bool& GameOver) {
  const int32_t Team = int32_t(Seat) + 1;
  // A unit refuses commands outside its team's turn, so the turn passes to Team before its seat is
  // called.
  FUnitManager.SetTeamTurn(Team);
  const TEnemyUnitList& EnemyUnits = FUnitManager.GetVisibleUnitsList(Team);
  const TWarUnitList& YourUnits = FUnitManager.GetTeamUnitsList(Team);
  // The seat that plays next, wrapping round: with two seats, seat 1 gives (1 + 1) % 2 = 0. A lone
  // seat gets this call itself.
  FSeats[(Seat + 1) % FSeats.size()]->Anticipate();
  const TFaultReason Reason =
      FSeats[Seat]->Proceed(&YourUnits, &EnemyUnits, FUnitManager.WarField());
  // After a fault GameOver still holds the previous turn's answer, which is why Played tests Fault
  // before it looks at GameOver.
  if (!Check(Seat, TEntry::Proceed2, Reason)) return false;
  GameOver = FUnitManager.GameOver();
  return true;
}

// Only the answer after the last seat's turn decides, so every seat plays out the round in which
// a team falls.
int32_t TMatch::PlayRounds(bool& GameOver) {
  // With no seats no turn sets this, and the loop counts on to RoundLimit.
  GameOver = false;
  do {
    ++FRound;
    for (size_t Seat = 0; Seat < FSeats.size(); ++Seat) {
      if (FHooks.TurnBegins) FHooks.TurnBegins(FRound, int32_t(Seat) + 1);
      // The round broken off still counts: a fault in the third round answers 3.
      if (!PlayTurn(Seat, GameOver)) return FRound;
    }
  } while (!GameOver && FRound < RoundLimit);
  return FRound;
}

// The first fault stops the loop, so the second seat is not finalised when the first one faults.
void TMatch::Finalize() {
  for (size_t Seat = 0; Seat < ArmySeats(); ++Seat)
    if (FSeats[Seat]->HasFinalize() && !Check(Seat, TEntry::Finalize, FSeats[Seat]->Finalize()))
      return;
}

TMatchResult Ended(TMatchOutcome Outcome, int32_t Rounds, std::string Caption) {
  TMatchResult Result;
  Result.Outcome = Outcome;
  Result.Rounds = Rounds;
  Result.Caption = std::move(Caption);
  return Result;
}

TMatchResult Forfeited(int32_t Rounds, std::optional<TFault> Fault) {
  TMatchResult Result = Ended(TMatchOutcome::Forfeit, Rounds, "");
  Result.Fault = std::move(Fault);
  // The other army wins a forfeit; a fault of a seat beyond the second leaves no winner.
  if (Result.Fault && Result.Fault->Team <= 2) Result.Winner = 3 - Result.Fault->Team;
  return Result;
}

// Counts the living units and, for a match played to its end, names the only team left.
TMatchResult Decided(TMatchResult Result, const TUnitManager& UnitManager) {
  // Both armies are entered beforehand so that a team with no living unit still appears, with 0.
  Result.Living = {{1, 0}, {2, 0}};
  for (const auto& Unit : UnitManager.GetUnitsList())
    if (!Unit->IsDead()) ++Result.Living[Unit->Team()];
  Result.Records = UnitManager.ActionsList().Count();
  // Other outcomes keep the winner they came with: the one Forfeited chose, or 0 after a failed
  // placement.
  if (Result.Outcome == TMatchOutcome::Finished || Result.Outcome == TMatchOutcome::RoundLimit) {
    int32_t Standing = 0, Left = 0;
    for (const auto& [Team, Count] : Result.Living)
      if (Count > 0) ++Standing, Left = Team;
    // Living counts of 0 and 5 give Standing 1 and Left 2, so team 2 wins; 3 and 5 at the round
    // limit, or 0 and 0, give no winner.
    Result.Winner = Standing == 1 ? Left : 0;
  }
  return Result;
}

// The match once the seats are loaded.
TMatchResult Played(TUnitManager& UnitManager, TSeating& Seating, const TMatchHooks& Hooks) {
  if (Seating.Fault) return Decided(Forfeited(0, std::move(Seating.Fault)), UnitManager);
  TMatch Match(UnitManager, Seating.Seats, Hooks);
  // Armies are numbered from 1, so neither has the turn while the seats initialise and place.
  UnitManager.SetTeamTurn(0);
  if (!Match.Initialize() || !Match.PlaceArmies())
    return Decided(Forfeited(0, std::move(Match.Fault)), UnitManager);
  if (!UnitManager.PlaceUnits())
    return Decided(Ended(TMatchOutcome::PlacementFailed, 0, ""), UnitManager);
  if (Hooks.Pause) Hooks.Pause(PlacementPause);
  bool GameOver = false;
  const int32_t Rounds = Match.PlayRounds(GameOver);
  if (Match.Fault) return Decided(Forfeited(Rounds, std::move(Match.Fault)), UnitManager);
  TMatchResult Result =
      Decided(Ended(GameOver ? TMatchOutcome::Finished : TMatchOutcome::RoundLimit, Rounds,
                    std::to_string(Rounds) + " ходов"),
              UnitManager);
  if (Hooks.FinalizeBegins) Hooks.FinalizeBegins();
  Match.Finalize();
  // Fault was empty when the rounds ended, so whatever is here now came from Finalize.
  Result.Fault = std::move(Match.Fault);
  return Result;
}

}  // namespace

// Uses the same box order as CreateArmies: box 3 is the second army's first kind.
TArmyCounts ArmyCountTexts(const TArmies& Armies) {
  TArmyCounts Counts;
  for (size_t Box = 0; Box < Counts.size(); ++Box)
    Counts[Box] = std::to_string(Armies[Box / ArmyKindCount].Counts[Box % ArmyKindCount]);
  return Counts;
}

TMatchResult PlaySeats(TUnitManager& UnitManager, const TArmyCounts& Counts,
                       const std::function<TSeating()>& LoadSeats, const TMatchHooks& Hooks) {
  // Must precede LoadSeats, because starting a protocol player dereferences MatchUnitManager().
  SetMatchUnitManager(&UnitManager);
  CreateArmies(UnitManager, Counts);
  TSeating Seating = LoadSeats();
  std::vector<std::string> Players;
  for (const auto& Seat : Seating.Seats)
    Players.push_back(Seat->FileName());
  TMatchResult Result = Played(UnitManager, Seating, Hooks);
  // Forfeits and failed placements also return through here, so the seats are dismissed whatever
  // outcome Played answers.
  for (const auto& Seat : Seating.Seats)
    Seat->Dismiss();
  Result.Players = std::move(Players);
  return Result;
}

TMatchResult PlayMatch(TUnitManager& UnitManager, const TArmyCounts& Counts,
                       const std::vector<TDLLInfo>& Players, const TMatchHooks& Hooks) {
  return PlaySeats(
      UnitManager, Counts,
      [&] {
        if (Hooks.LoadPlayers) Hooks.LoadPlayers();
        // Players is captured by reference; a copy taken earlier would miss what the hook fills
        // in.
        return TSeating{LibrarySeats(Players), std::nullopt};
      },
      Hooks);
}
