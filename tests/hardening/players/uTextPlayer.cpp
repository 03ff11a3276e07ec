// A test player that is idle but for what it throws in its first turn: an error whose message is
// TEXT_PLAYER_MESSAGE, bytes that need not be UTF-8.
#include <stdexcept>

#include "plugin_api/uInterface.h"

extern "C" {

int32_t GetReleaseVersion() {
  return ReleaseVersion;
}

bool Proceed2(const IWarUnitList*, const IEnemyUnitList*, IWarField*) {
  throw std::runtime_error(TEXT_PLAYER_MESSAGE);
}
}
