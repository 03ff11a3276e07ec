// idle: a player that does nothing at all. Its army stands where the host puts it.
#include "plugin_api/uInterface.h"

extern "C" {

int32_t GetReleaseVersion() {
  return ReleaseVersion;
}

void PlaceUnits(int32_t, const IWarUnitList*, IWarField*) {}

bool Proceed2(const IWarUnitList*, const IEnemyUnitList*, IWarField*) {
  return true;
}
}
