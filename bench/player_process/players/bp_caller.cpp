// A benchmark player that does nothing in its turn but call the host: AddRef and Release of its
// first unit, which are never answered from the player's side, so each is one round trip.
#include "plugin_api/uInterface.h"

extern "C" {

int32_t GetReleaseVersion() {
  return ReleaseVersion;
}

bool Proceed2(const IWarUnitList* YourUnits, const IEnemyUnitList*, IWarField*) {
  IWarUnit* Unit = YourUnits->Item(0);
  for (int I = 0; I < 10000; ++I) {
    Unit->AddRef();
    Unit->Release();
  }
  return true;
}
}
