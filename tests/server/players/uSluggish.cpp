// A test player that takes half a second to get ready and then stands still: its matches last
// long enough to be caught while they are played, and end the same way on any machine.
#include <chrono>
#include <thread>

#include "plugin_api/uInterface.h"

extern "C" {

int32_t GetReleaseVersion() {
  return ReleaseVersion;
}

void Initialize() {
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
}

void PlaceUnits(int32_t, const IWarUnitList*, IWarField*) {}

bool Proceed2(const IWarUnitList*, const IEnemyUnitList*, IWarField*) {
  return true;
}
}
