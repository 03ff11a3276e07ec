// A test player whose first turn raises an error, which must pass through the host unchanged.
#include <stdexcept>

#include "plugin_api/uInterface.h"

extern "C" {

int32_t GetReleaseVersion() {
  return ReleaseVersion;
}

void PlaceUnits(int32_t, const IWarUnitList*, IWarField*) {}

bool Proceed2(const IWarUnitList*, const IEnemyUnitList*, IWarField*) {
  throw std::runtime_error("the thrower gives up");
}

void Finalize() {
  throw std::logic_error("a match that failed is never finalised");
}
}
