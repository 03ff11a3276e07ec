// A test player whose first turn raises an error made of markup: the fault's reason reaches the
// server's pages and must arrive there as text.
#include <stdexcept>

#include "plugin_api/uInterface.h"

extern "C" {

int32_t GetReleaseVersion() {
  return ReleaseVersion;
}

void PlaceUnits(int32_t, const IWarUnitList*, IWarField*) {}

bool Proceed2(const IWarUnitList*, const IEnemyUnitList*, IWarField*) {
  throw std::runtime_error("<b id=\"injected\">bold</b><script>document.title='taken'</script>");
}
}
