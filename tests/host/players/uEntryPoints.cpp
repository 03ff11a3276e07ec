// A test player whose set of entry points is chosen at build time (WITH_* definitions, and
// VERSION for the release number it answers). It does nothing in the match; every entry point
// writes a line into a log that tests read through the extra export "CallLog".
#include <string>

#include "plugin_api/uInterface.h"

namespace {

std::string Log;

[[maybe_unused]] int32_t Alive(const IWarUnitList* Units) {
  int32_t Count = 0;
  for (int32_t I = 0; I < Units->Count(); ++I)
    Count += Units->Item(I)->Health() > 0;
  return Count;
}

}  // namespace

extern "C" {

const char* CallLog() {
  return Log.c_str();
}

#ifdef VERSION
int32_t GetReleaseVersion() {
  return VERSION;
}
#endif

#ifdef WITH_INITIALIZE
void Initialize() {
  Log += "Initialize\n";
}
#endif

#ifdef WITH_FINALIZE
void Finalize() {
  Log += "Finalize\n";
}
#endif

#ifdef WITH_PLACE
void PlaceUnits(int32_t TeamNumber, const IWarUnitList* YourUnits, IWarField*) {
  Log += "PlaceUnits team=" + std::to_string(TeamNumber) +
         " units=" + std::to_string(YourUnits->Count()) + "\n";
}
#endif

#ifdef WITH_PROCEED
bool Proceed2(const IWarUnitList* YourUnits, const IEnemyUnitList* EnemyUnits, IWarField*) {
  Log += "Proceed2 units=" + std::to_string(YourUnits->Count()) +
         " alive=" + std::to_string(Alive(YourUnits)) +
         " enemies=" + std::to_string(EnemyUnits->Count()) + "\n";
  return true;
}
#endif
}
