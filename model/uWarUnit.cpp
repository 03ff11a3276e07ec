#include "model/uWarUnit.h"

#include <utility>

static_assert(std::atomic<TPoint>::is_always_lock_free, "a cell is read without a lock");

TWarUnit::TWarUnit(int32_t TeamNumber) : TWarUnit(-1, -1, TeamNumber) {}

TWarUnit::TWarUnit(int32_t X, int32_t Y, int32_t TeamNumber)
    : FTeamNumber(TeamNumber), FCoordinate(TPoint{X, Y}) {
  // Pinned: dead units stay in the roster and log records name units for the whole run.
  PinForever();
}

void TWarUnit::SetKind(TWarUnitType UnitType, int32_t Health,
                       TRef<IShootingMethod> ShootingMethod) {
  FUnitType = UnitType;
  FShootingMethod = std::move(ShootingMethod);
  FHealth.store(Health, std::memory_order_release);
}

int32_t TWarUnit::QueryInterface(const TGUID& IID, void** Obj) {
  return QuerySingleInterface<IWarUnit>(this, IID_IWarUnit, IID, Obj);
}

TPoint TWarUnit::GetCoordinate() {
  return IsMasked() ? TPoint{-1, -1} : Coordinate();
}

int32_t TWarUnit::GetHealth() {
  return IsMasked() ? -1 : Health();
}

TWarUnitType TWarUnit::GetUnitType() {
  return IsMasked() ? utError : FUnitType;
}

int32_t TWarUnit::MovePoints() {
  return FCurrentTeam != FTeamNumber ? -1 : FMovePoints;
}

bool TWarUnit::Place(TPoint Coordinate) {
  if (!Admit(PlaceRefusal())) return false;
  FIsPlaced = FUnitManager->PlaceUnit(this, Coordinate);
  return FIsPlaced;
}

TRefusal TWarUnit::PlaceRefusal() const {
  if (FIsPlaced) return rfAlreadyPlaced;
  if (!FUnitManager) return rfNotEnlisted;
  return rfNone;
}

bool TWarUnit::Move(TDirection Direction) {
  if (!Admit(MoveRefusal())) return false;
  if (!FUnitManager->MoveUnit(this, Direction)) return false;
  if (FMovePoints <= 0) FUnitState = usMoved;
  return true;
}

TRefusal TWarUnit::MoveRefusal() const {
  if (FIsDead) return rfFallen;
  // Firing spends the move points: say which of the two emptied them.
  if (FMovePoints <= 0) return FUnitState == usDone ? rfAlreadyFired : rfNoMovePoints;
  if (!FUnitManager) return rfNotEnlisted;
  return rfNone;
}

bool TWarUnit::Shoot(TPoint Coordinate) {
  if (!Admit(ShootRefusal())) return false;
  const TDamageList DamageList = FShootingMethod->Shoot(this->Coordinate(), Coordinate);
  if (!FUnitManager->ReleaseShot(this, DamageList)) return false;
  FMovePoints = 0;
  FUnitState = usDone;
  return true;
}

TRefusal TWarUnit::ShootRefusal() const {
  if (FIsDead) return rfFallen;
  if (FUnitState == usDone) return rfAlreadyFired;
  if (FCurrentTeam != FTeamNumber) return rfNotYourTurn;
  if (!FUnitManager) return rfNotEnlisted;
  return rfNone;
}

void TWarUnit::SetUnitManager(IUnitManager* UnitManager) {
  FUnitManager = TRef<IUnitManager>::Retain(UnitManager);
}

void TWarUnit::SetCoordinate(TPoint Coordinate) {
  FCoordinate.store(Coordinate, std::memory_order_release);
}

void TWarUnit::SetCurrentTeam(int32_t Team) {
  FCurrentTeam = Team;
  if (Team != FTeamNumber) FIsVisible = false;
}

void TWarUnit::TakeDamage(int32_t Amount) {
  const int32_t Left = FHealth.load(std::memory_order_relaxed) - Amount;
  FHealth.store(Left, std::memory_order_release);
  if (Left <= 0) FIsDead = true;
}
