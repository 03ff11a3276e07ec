// A test player that gives every living unit of its own the same two commands, whatever the
// rules will say: a step up, then a shot at the cell three to the right and three down.
#include "plugin_api/uInterface.h"

extern "C" {

int32_t GetReleaseVersion() {
  return ReleaseVersion;
}

bool Proceed2(const IWarUnitList* YourUnits, const IEnemyUnitList*, IWarField*) {
  for (int32_t I = 0; I < YourUnits->Count(); ++I) {
    IWarUnit* Unit = YourUnits->Item(I);
    if (Unit->Health() <= 0) continue;
    Unit->Move(dUp);
    const TPoint Cell = Unit->GetCoordinate();
    Unit->Shoot(Cell.X + 3, Cell.Y + 3);
  }
  return true;
}
}
