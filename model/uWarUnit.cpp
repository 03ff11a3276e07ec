/*
 * Carries out a unit's commands and masks it from a team that may not see it. Move and Shoot first
 * settle the unit, then run its own checks through Admit, and only then ask the unit manager,
 * which can still refuse. No one has to tell an enlisted unit of a new turn: it compares the
 * counts it stored with the clock's whenever it is asked. Until it is enlisted, its own fields
 * decide.
 */
#include "model/uWarUnit.h"

#include <utility>

#include "model/uTurnClock.h"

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
  Settle();
  return ViewTeam() != FTeamNumber ? -1 : FMovePoints;
}

bool TWarUnit::Place(TPoint Coordinate) {
  if (!Admit(PlaceRefusal())) return false;
  // Admit has already ruled out a null manager. A refused placement leaves FIsPlaced false, so the
  // unit can try again.
  FIsPlaced = FUnitManager->PlaceUnit(this, Coordinate);
  return FIsPlaced;
}

TRefusal TWarUnit::PlaceRefusal() const {
  if (FIsPlaced) return rfAlreadyPlaced;
  if (!FUnitManager) return rfNotEnlisted;
  return rfNone;
}

bool TWarUnit::Move(TDirection Direction) {
  Settle();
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
  Settle();
  if (!Admit(ShootRefusal())) return false;
  const TDamageList DamageList = FShootingMethod->Shoot(this->Coordinate(), Coordinate);
  // A soldier aiming diagonally brings an empty list here, and the manager decides on it. When it
  // refuses, the unit keeps its move points and its shot.
  if (!FUnitManager->ReleaseShot(this, DamageList)) return false;
  FMovePoints = 0;
  FUnitState = usDone;
  return true;
}

// Move points are not asked about, so a unit that has spent them all on moving may still fire.
TRefusal TWarUnit::ShootRefusal() const {
  if (FIsDead) return rfFallen;
  if (FUnitState == usDone) return rfAlreadyFired;
  if (ViewTeam() != FTeamNumber) return rfNotYourTurn;
  if (!FUnitManager) return rfNotEnlisted;
  return rfNone;
}

void TWarUnit::SetUnitManager(IUnitManager* UnitManager) {
  FUnitManager = TRef<IUnitManager>::Retain(UnitManager);
}

void TWarUnit::SetTurnClock(TTurnClock* Clock, TTeamClock* TeamClock, int32_t Index) {
  // Read before FClock is set, because IsVisible asks the clock from then on.
  const bool Lit = IsVisible();
  FClock = Clock;
  FTeamClock = TeamClock;
  FRosterIndex = Index;
  // Until the next team switch the unit keeps what it was told, its flag and its readiness.
  FViewToldAt = Clock->Switches();
  FReadiedAt = TeamClock->Turns;
  Clock->SetLit(Index, Lit);
}

void TWarUnit::SetCoordinate(TPoint Coordinate) {
  FCoordinate.store(Coordinate, std::memory_order_release);
}

void TWarUnit::SetReady() {
  FUnitState = usReady;
  if (FTeamClock) FReadiedAt = FTeamClock->Turns;
}

void TWarUnit::Settle() {
  // SetReady is virtual, so the kind's override also refills the move points.
  if (FTeamClock && FTeamClock->Turns != FReadiedAt) SetReady();
}

void TWarUnit::SetMovePoints(int32_t MovePoints) {
  // Settled first, or a later Settle in the same turn could overwrite the value just set.
  Settle();
  FMovePoints = MovePoints;
}

int32_t TWarUnit::ViewTeam() const {
  // A unit told its team at switch 5 answers FCurrentTeam until the count reads 6, then follows
  // the clock.
  return FClock && FClock->Switches() != FViewToldAt ? FClock->Team() : FCurrentTeam;
}

void TWarUnit::SetCurrentTeam(int32_t Team) {
  FCurrentTeam = Team;
  if (FClock) FViewToldAt = FClock->Switches();
  if (Team != FTeamNumber) SetIsVisible(false);
}

bool TWarUnit::IsVisible() {
  return FClock ? FClock->IsLit(FRosterIndex) : FIsVisible;
}

void TWarUnit::SetIsVisible(bool IsVisible) {
  if (FClock)
    FClock->SetLit(FRosterIndex, IsVisible);
  else
    FIsVisible = IsVisible;
}

void TWarUnit::MarkDead(bool IsDead) {
  // A repeated call must stop here, or the clock would count one death twice.
  if (IsDead == FIsDead) return;
  FIsDead = IsDead;
  if (FClock) FClock->LivingChanged(*FTeamClock, IsDead ? -1 : +1);
}

void TWarUnit::TakeDamage(int32_t Amount) {
  // Health may end below zero: an artillery piece with 4 points hit twice for 3 goes to 1, then to
  // -2, and is marked dead. The load and the store are separate steps, so only one thread at a
  // time may deal damage.
  const int32_t Left = FHealth.load(std::memory_order_relaxed) - Amount;
  FHealth.store(Left, std::memory_order_release);
  if (Left <= 0) MarkDead(true);
}
