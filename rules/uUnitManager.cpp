// The roster, the lookup by cell and placement.
#include "rules/uUnitManager.h"

#include "model/uNewUnit.h"
#include "model/uTerrains.h"

TUnitManager::TUnitManager(TWarField* WarField)
    : FWarField(WarField),
      FCurrentView(nullptr),
      FOccupants(size_t(WarField->Height()) * size_t(WarField->Width()), nullptr) {
  FCurrentView = &ViewOf(0);
  // Pinned: units hold counted references to the manager, which lives for the whole run.
  PinForever();
}

// The clock, the unit and the roster must agree on one index, so the steps share it and run in
// this order.
void TUnitManager::Enlist(IInternalWarUnit* Unit) {
  Unit->SetUnitManager(this);
  TTeamView& View = ViewOf(Unit->Team());
  // Read before Add, so it is the place the unit is about to take: the first unit gets 0.
  const int32_t Index = FUnitsList.Count();
  FClock.Enlist(View.Clock, Index, !Unit->IsDead());
  Unit->SetTurnClock(&FClock, &View.Clock, Index);
  FUnitsList.Add(Unit);
  // A unit made at (-1, -1) has no slot; while any is counted here, GetUnitByCoord scans the
  // roster for cells off the field.
  if (!OccupantSlot(Unit->Coordinate())) ++FUnitsOffField;
  WorldChanged();
}

TRefusal TUnitManager::CellRefusal(TPoint Coordinate) {
  // Terrain is asked first: off the field the lookup goes to the roster, where a unit waiting at
  // (-1, -1) would answer rfTaken.
  if (const TRefusal Closed = TerrainKind(FWarField->Terrain(Coordinate)).Closed) return Closed;
  return GetUnitByCoord(Coordinate) ? rfTaken : rfNone;
}

bool TUnitManager::Admit(IInternalWarUnit* WarUnit, TRefusal Refusal) {
  // Written on success too, so rfNone replaces the refusal of an earlier command.
  WarUnit->SetRefusal(Refusal);
  return Refusal == rfNone;
}

bool TUnitManager::AddUnit(TWarUnitType UnitType, TPoint Coordinate, int32_t TeamNumber) {
  if (CellRefusal(Coordinate) != rfNone) return false;
  TRef<IInternalWarUnit> Unit = NewUnit(UnitType, Coordinate, TeamNumber);
  if (!Unit) return false;
  Enlist(Unit.Get());
  Unit->SetIsPlaced(true);
  Occupy(Coordinate, Unit.Get());
  Log(atAdd, Coordinate, Coordinate, Unit.Get(), Unit->Health());
  return true;
}

bool TUnitManager::AddUnit(TWarUnitType UnitType, int32_t TeamNumber) {
  TRef<IInternalWarUnit> Unit = NewUnit(UnitType, TPoint{-1, -1}, TeamNumber);
  if (!Unit) return false;
  Enlist(Unit.Get());
  return true;
}

IInternalWarUnit* TUnitManager::GetUnitByCoord(int32_t X, int32_t Y) {
  return GetUnitByCoord(TPoint{X, Y});
}

IInternalWarUnit* TUnitManager::GetUnitByCoord(TPoint Coordinate) {
  IInternalWarUnit** Slot = OccupantSlot(Coordinate);
  // Off the field only unplaced units can stand, at (-1, -1): the roster answers for them, and
  // once every unit is placed there is nobody to look for.
  if (!Slot) return FUnitsOffField > 0 ? ScanRoster(Coordinate) : nullptr;
  // A dead unit still in its slot counts as nobody, so CellRefusal lets another onto the cell.
  return *Slot && !(*Slot)->IsDead() ? *Slot : nullptr;
}

IInternalWarUnit* TUnitManager::ScanRoster(TPoint Coordinate) const {
  for (const auto& Unit : FUnitsList)
    if (Unit->Coordinate() == Coordinate && !Unit->IsDead()) return Unit.Get();
  return nullptr;
}

IInternalWarUnit** TUnitManager::OccupantSlot(TPoint Coordinate) {
  const int32_t Height = FWarField->Height(), Width = FWarField->Width();
  // Must precede the index, as a negative coordinate cast to size_t would be huge. X runs over the
  // height, Y over the width.
  if (Coordinate.X < 0 || Coordinate.X >= Height || Coordinate.Y < 0 || Coordinate.Y >= Width)
    return nullptr;
  // On a field of width 10, (2, 3) is slot 2 * 10 + 3 = 23.
  return &FOccupants[size_t(Coordinate.X) * size_t(Width) + size_t(Coordinate.Y)];
}

void TUnitManager::Occupy(TPoint Coordinate, IInternalWarUnit* Unit) {
  if (IInternalWarUnit** Slot = OccupantSlot(Coordinate)) *Slot = Unit;
}

void TUnitManager::Vacate(TPoint Coordinate, IInternalWarUnit* Unit) {
  IInternalWarUnit** Slot = OccupantSlot(Coordinate);
  // Clears the slot only while it still names this unit, so another that has moved in stays.
  if (Slot && *Slot == Unit) *Slot = nullptr;
}

int32_t TUnitManager::EdgeColumn(int32_t Team) const {
  switch (Team) {
    case 1:
      return 0;
    case 2:
      // The edge is a value of X, which runs over the height: a height of 10 gives 9.
      return FWarField->Height() - 1;
    default:
      return -1;
  }
}

TRefusal TUnitManager::PlacementRefusal(IInternalWarUnit* WarUnit, TPoint Coordinate) {
  if (const TRefusal Cell = CellRefusal(Coordinate); Cell != rfNone) return Cell;
  const int32_t Edge = EdgeColumn(WarUnit->Team());
  // A team without an edge, where Edge is -1, may use any free open cell.
  return Edge >= 0 && Coordinate.X != Edge ? rfNotEdgeColumn : rfNone;
}

bool TUnitManager::PlaceUnit(IInternalWarUnit* WarUnit, TPoint Coordinate) {
  if (!WarUnit || !Admit(WarUnit, PlacementRefusal(WarUnit, Coordinate))) return false;
  // A unit placed again through this interface leaves its old cell free.
  if (!OccupantSlot(WarUnit->Coordinate())) --FUnitsOffField;
  // This and the count above need the old coordinate, so both precede SetCoordinate.
  Vacate(WarUnit->Coordinate(), WarUnit);
  WarUnit->SetCoordinate(Coordinate);
  Occupy(Coordinate, WarUnit);
  WorldChanged();
  Log(atAdd, Coordinate, Coordinate, WarUnit, WarUnit->Health());
  return true;
}

bool TUnitManager::PlaceUnits() {
  for (const auto& Unit : FUnitsList) {
    if (Unit->IsPlaced()) continue;
    const int32_t Edge = EdgeColumn(Unit->Team());
    for (int32_t Y = 0; Edge >= 0 && Y < FWarField->Width(); ++Y)
      if (Unit->Place(TPoint{Edge, Y})) break;
    // Teams other than 1 and 2 have no edge to try, so their first unplaced unit ends the run
    // here.
    if (!Unit->IsPlaced()) return false;
  }
  return true;
}

void TUnitManager::Log(TActionType ActionType, TPoint BeginPoint, TPoint EndPoint,
                       IInternalWarUnit* Unit, int32_t Health) {
  // The entry keeps the health passed in, so later damage to the unit does not alter it.
  FActionsList.Add(
      TAction{ActionType, BeginPoint, EndPoint, TRef<IInternalWarUnit>::Retain(Unit), Health});
}
