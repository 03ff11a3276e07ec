// my_player: every unit fires at the first enemy it can reach, and otherwise steps toward the
// enemy's edge. Start from here: the rules are in the arena's docs/rules.md.
#include "uInterface.h"

namespace {

// A soldier reaches 2 cells along its row or column, a tank 3; artillery reaches any cell.
bool InReach(IWarUnit* Unit, TPoint Target) {
  const TPoint Cell = Unit->GetCoordinate();
  const int32_t Range = Unit->UnitType() == utSoldier ? 2 : Unit->UnitType() == utTank ? 3 : 64;
  const int32_t DX = Target.X - Cell.X, DY = Target.Y - Cell.Y;
  if (Unit->UnitType() != utArtillery && DX != 0 && DY != 0) return false;
  return (DX < 0 ? -DX : DX) + (DY < 0 ? -DY : DY) <= Range;
}

bool Fire(IWarUnit* Unit, const IEnemyUnitList* EnemyUnits) {
  for (int32_t E = 0; E < EnemyUnits->Count(); ++E) {
    const TPoint Target = EnemyUnits->Item(E)->GetCoordinate();
    if (InReach(Unit, Target) && Unit->Shoot(Target.X, Target.Y)) return true;
  }
  return false;
}

}  // namespace

extern "C" {

int32_t GetReleaseVersion() {
  return ReleaseVersion;
}

// The arena places every unit left unplaced on the lowest free cells of our edge column.
void PlaceUnits(int32_t, const IWarUnitList*, IWarField*) {}

bool Proceed2(const IWarUnitList* YourUnits, const IEnemyUnitList* EnemyUnits, IWarField*) {
  for (int32_t I = 0; I < YourUnits->Count(); ++I) {
    IWarUnit* Unit = YourUnits->Item(I);
    if (Unit->Health() <= 0 || Fire(Unit, EnemyUnits)) continue;
    // Forward is toward the enemy's edge; a refused step (a lake, a unit in the way) is free.
    if (!Unit->Move(Unit->Team() == 1 ? dRight : dLeft)) Unit->Move(dDown);
    Fire(Unit, EnemyUnits);
  }
  return true;
}
}
