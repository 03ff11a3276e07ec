// A test player that keeps the list of its own units lent to it during placement and reads it
// again in every turn and in "Finalize", beside the list lent for the turn. Its log, read through
// the extra export "KeeperLog", is one line a call: how many units the kept list holds, how many
// of them belong to another team, and whether it holds the turn's units in the turn's order.
#include <string>

#include "plugin_api/uInterface.h"

namespace {

std::string Log;
int32_t OwnTeam = 0;
const IWarUnitList* Kept = nullptr;

int32_t Foreigners(const IWarUnitList* List) {
  int32_t Count = 0;
  for (int32_t I = 0; I < List->Count(); ++I)
    Count += List->Item(I)->Team() != OwnTeam;
  return Count;
}

bool SameUnits(const IWarUnitList* A, const IWarUnitList* B) {
  if (A->Count() != B->Count()) return false;
  for (int32_t I = 0; I < A->Count(); ++I)
    if (A->Item(I) != B->Item(I)) return false;
  return true;
}

void Note(const std::string& Call, const IWarUnitList* Lent) {
  Log += Call + " kept=" + std::to_string(Kept->Count()) +
         " foreign=" + std::to_string(Foreigners(Kept));
  if (Lent) Log += std::string(" as-lent=") + (SameUnits(Kept, Lent) ? "1" : "0");
  Log += "\n";
}

}  // namespace

extern "C" {

const char* KeeperLog() {
  return Log.c_str();
}

int32_t GetReleaseVersion() {
  return ReleaseVersion;
}

void PlaceUnits(int32_t TeamNumber, const IWarUnitList* YourUnits, IWarField*) {
  OwnTeam = TeamNumber;
  Kept = YourUnits;
  Note("place", YourUnits);
}

bool Proceed2(const IWarUnitList* YourUnits, const IEnemyUnitList*, IWarField*) {
  Note("turn", YourUnits);
  return true;
}

void Finalize() {
  Note("finalize", nullptr);
}
}
