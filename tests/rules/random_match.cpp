#include "tests/rules/random_match.h"

#include <climits>

#include "tests/model/model_test_support.h"

TRandomMatch::TRandomMatch(uint32_t Seed, int32_t TurnSteps)
    : FRandom(Seed),
      FManager(*new TUnitManager(&NewStandardField())),
      FUnitsToAdd(Pick(0, 20)),
      FPlacementsLeft(Pick(0, 6)),
      FTurnStepsLeft(TurnSteps) {}

int32_t TRandomMatch::Pick(int32_t Low, int32_t High) {
  return std::uniform_int_distribution<int32_t>(Low, High)(FRandom);
}

TPoint TRandomMatch::AnyCell() {
  if (Chance(2)) return {Chance(50) ? INT_MIN : INT_MAX, Chance(50) ? INT_MIN : INT_MAX};
  return {Pick(-2, 9), Pick(-2, 9)};
}

TWarUnitType TRandomMatch::AnyKind() {
  return Chance(3) ? utError : static_cast<TWarUnitType>(Pick(utSoldier, utArtillery));
}

TStep TRandomMatch::Step() {
  if (FUnitsToAdd > 0) return AddUnit();
  if (!FTeamZeroSelected) {
    FTeamZeroSelected = true;
    FManager.SetTeamTurn(0);
    return {TStepKind::SelectTeam, true};
  }
  if (FPlacementsLeft > 0) {
    --FPlacementsLeft;
    return Place();
  }
  if (!FPlacedAll) {
    FPlacedAll = true;
    return {TStepKind::PlaceAll, FManager.PlaceUnits()};
  }
  if (FTurnStepsLeft-- <= 0) return {TStepKind::Finished, true};
  if (FCommandsLeftInTurn-- <= 0) return SelectNextTeam();
  return Command();
}

TStep TRandomMatch::AddUnit() {
  --FUnitsToAdd;
  const int32_t Team = Pick(1, 2);
  if (!Chance(15)) return {TStepKind::AddUnit, FManager.AddUnit(AnyKind(), Team)};
  // The cell is drawn before the kind, in the order the recorded matches drew them.
  const TPoint Cell = AnyCell();
  const TWarUnitType Kind = AnyKind();
  return {TStepKind::AddUnit, FManager.AddUnit(Kind, Cell, Team)};
}

TStep TRandomMatch::SelectNextTeam() {
  const int32_t Team = Chance(5) ? Pick(0, 3) : FNextTeam;
  FNextTeam = Team == 1 ? 2 : 1;
  FCommandsLeftInTurn = Pick(0, 12);
  FManager.SetTeamTurn(Team);
  return {TStepKind::SelectTeam, true};
}

// A placement, followed by the fresh look that a player takes before it acts again.
TStep TRandomMatch::Place() {
  TRef<IWarUnit> Unit = AnyUnit();
  const TPoint Cell = Chance(60) ? TPoint{Chance(50) ? 0 : 7, Pick(-1, 8)} : AnyCell();
  const bool Placed = Unit && Unit->Place(Cell);
  FManager.GetVisibleUnitsList(FManager.CurrentTeam());
  return {TStepKind::Place, Placed};
}

// Mostly a unit of the team whose turn it is; now and then any unit of the roster.
TRef<IWarUnit> TRandomMatch::AnyUnit() {
  const TWarUnitList& Own = FManager.GetTeamUnitsList(FManager.CurrentTeam());
  if (Own.Count() > 0 && Chance(70))
    return TRef<IWarUnit>::Retain(Own.Item(Pick(0, Own.Count() - 1)));
  const TInternalUnitList& Roster = FManager.GetUnitsList();
  if (Roster.Count() == 0) return nullptr;
  TRef<IWarUnit> Unit;
  Roster.Item(Pick(0, Roster.Count() - 1))
      ->QueryInterface(IID_IWarUnit, reinterpret_cast<void**>(Unit.Receive()));
  return Unit;
}

TStep TRandomMatch::Command() {
  const int32_t Roll = Pick(1, 100);
  if (Roll <= 8) return Place();
  if (Roll <= 15) {
    FManager.GetVisibleUnitsList(FManager.CurrentTeam());
    return {TStepKind::Look, true};
  }
  TRef<IWarUnit> Unit = AnyUnit();
  if (!Unit) return {TStepKind::Look, true};
  if (Roll <= 55) return {TStepKind::Move, Unit->Move(static_cast<TDirection>(Pick(0, 4)))};
  return Shoot(*Unit);
}

// Most shots aim at an enemy in sight, so that matches see kills; the rest anywhere.
TStep TRandomMatch::Shoot(IWarUnit& Unit) {
  const TEnemyUnitList& Enemies = FManager.GetVisibleUnitsList(FManager.CurrentTeam());
  TPoint Target = AnyCell();
  if (Enemies.Count() > 0 && Chance(75))
    Target = Enemies.Item(Pick(0, Enemies.Count() - 1))->GetCoordinate();
  return {TStepKind::Shoot, Unit.Shoot(Target.X, Target.Y)};
}
