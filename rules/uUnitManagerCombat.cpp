// Moves, shots and damage.
#include "rules/uUnitManager.h"

namespace {

// False for a direction value that names no step (it may come from a player).
bool Step(TPoint From, TDirection Direction, TPoint& To) {
  To = From;
  switch (Direction) {
    case dRight:
      ++To.X;
      return true;
    case dLeft:
      --To.X;
      return true;
    case dUp:
      --To.Y;
      return true;
    case dDown:
      ++To.Y;
      return true;
  }
  return false;
}

}  // namespace

TRefusal TUnitManager::MoveRefusal(IInternalWarUnit* WarUnit, TDirection Direction, TPoint& To) {
  if (WarUnit->Team() != FCurrentTeam) return rfNotYourTurn;
  if (!Step(WarUnit->Coordinate(), Direction, To)) return rfNoSuchDirection;
  return CellRefusal(To);
}

bool TUnitManager::MoveUnit(IInternalWarUnit* WarUnit, TDirection Direction) {
  TPoint To;
  if (!WarUnit || !Admit(WarUnit, MoveRefusal(WarUnit, Direction, To))) return false;
  const TPoint From = WarUnit->Coordinate();
  WarUnit->SetCoordinate(To);
  Vacate(From, WarUnit);
  Occupy(To, WarUnit);
  WarUnit->SetMovePoints(FWarField->ModifyMovePoints(To, WarUnit->MovePoints()));
  Log(atMove, From, To, WarUnit, WarUnit->Health());
  WorldChanged();
  UpdateVisibility();
  return true;
}

TRefusal TUnitManager::ShotRefusal(IInternalWarUnit* WarUnit, const TDamageList& DamageList) {
  // A unit that has not been placed is not on the field and has nothing to fire from.
  if (FWarField->Terrain(WarUnit->Coordinate()) == tError) return rfNotOnField;
  // Only a line shot's pattern comes out empty: for a target off the shooter's row and column.
  return DamageList.empty() ? rfNotInLine : rfNone;
}

bool TUnitManager::ReleaseShot(IInternalWarUnit* WarUnit, const TDamageList& DamageList) {
  if (!WarUnit || !Admit(WarUnit, ShotRefusal(WarUnit, DamageList))) return false;
  const int32_t ShooterHealth = WarUnit->Health();
  const TDamage& First = DamageList.front();
  const TDamage& Last = DamageList.back();
  Log(atShoot, WarUnit->Coordinate(), First.Coordinate, WarUnit, ShooterHealth);
  if (First.DamageType == dtSimultaneous)
    Log(atExplosion, First.Coordinate, Last.Coordinate, WarUnit, ShooterHealth);
  bool Struck = false;
  for (const TDamage& Entry : DamageList)
    if (Entry.DamageType == dtSimultaneous || !Struck)
      Struck = DamageCell(Entry.Coordinate, Entry.Damage);
  const bool Missed = !Struck && First.DamageType == dtConsecutive;
  if (Missed && FWarField->Terrain(Last.Coordinate) != tError)
    Log(atExplosion, Last.Coordinate, Last.Coordinate, WarUnit, ShooterHealth);
  return true;
}

bool TUnitManager::DamageCell(TPoint Cell, int32_t Amount) {
  // Only units on the field are struck: an unplaced unit waits at (-1, -1), which a blast at a
  // corner reaches, and it has no arrival in the log for the replay to show it by.
  if (FWarField->Terrain(Cell) == tError) return false;
  IInternalWarUnit* Target = GetUnitByCoord(Cell);
  if (!Target) return false;
  const int32_t Defence = FWarField->ModifyDefence(Cell, Target->UnitType());
  const int32_t Loss = Amount - Defence > 0 ? Amount - Defence : 0;
  Target->TakeDamage(Loss);
  const TPoint Where = Target->Coordinate();
  const int32_t Health = Target->Health();
  Log(atTakeDamage, Where, Where, Target, Health);
  if (Health > 0) return true;
  Vacate(Where, Target);
  WorldChanged();
  UpdateVisibility();
  Target->SetIsDead(true);
  Log(atDie, Where, Where, Target, Health);
  return true;
}
