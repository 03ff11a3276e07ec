// rusher: every unit fires at the first enemy its line or blast can reach, and otherwise
// advances toward the nearest enemy in sight, or toward the enemy's edge when none is seen. It
// pays no heed to its own units: they may stand in its line of fire or in its blasts.
#include "players/uPlayerKit.h"

namespace {

bool Fire(IWarUnit* Unit, const IWarUnitList* YourUnits, const IEnemyUnitList* EnemyUnits) {
  const kit::TSnapshot Snapshot(YourUnits, EnemyUnits);
  const TPoint Cell = Unit->GetCoordinate();
  const int32_t Range = kit::LineRange(Unit->UnitType());
  for (const kit::TKnownUnit& Enemy : Snapshot.Enemies) {
    const bool InReach = Range == 0 || (kit::LineDirection(Cell, Enemy.Cell) &&
                                        kit::Distance(Cell, Enemy.Cell) <= Range);
    if (InReach && Unit->Shoot(Enemy.Cell.X, Enemy.Cell.Y)) return true;
  }
  return false;
}

std::vector<TPoint> Goals(int32_t Team, IWarField* Field, const kit::TSnapshot& Snapshot) {
  std::vector<TPoint> Cells;
  for (const kit::TKnownUnit& Enemy : Snapshot.Enemies)
    Cells.push_back(Enemy.Cell);
  if (!Cells.empty()) return Cells;
  const int32_t Edge = kit::EnemyEdge(Team, Field);
  for (int32_t Y = 0; Y < Field->Width(); ++Y)
    Cells.push_back({Edge, Y});
  return Cells;
}

void Act(IWarUnit* Unit, const IWarUnitList* YourUnits, const IEnemyUnitList* EnemyUnits,
         IWarField* Field) {
  if (Fire(Unit, YourUnits, EnemyUnits)) return;
  while (Unit->MovePoints() > 0) {
    const kit::TSnapshot Snapshot(YourUnits, EnemyUnits);
    const kit::TDistanceMap Map(Field, Snapshot, Goals(Unit->Team(), Field, Snapshot));
    const std::optional<TDirection> Direction = Map.Toward(Unit->GetCoordinate(), Snapshot);
    if (!Direction || !Unit->Move(*Direction)) break;
    if (Fire(Unit, YourUnits, EnemyUnits)) return;
  }
}

}  // namespace

extern "C" {

int32_t GetReleaseVersion() {
  return ReleaseVersion;
}

void PlaceUnits(int32_t, const IWarUnitList*, IWarField*) {}

bool Proceed2(const IWarUnitList* YourUnits, const IEnemyUnitList* EnemyUnits, IWarField* Field) {
  for (int32_t I = 0; I < YourUnits->Count(); ++I) {
    IWarUnit* Unit = YourUnits->Item(I);
    if (Unit && Unit->Health() > 0) Act(Unit, YourUnits, EnemyUnits, Field);
  }
  return true;
}
}
