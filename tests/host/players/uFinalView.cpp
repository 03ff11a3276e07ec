// A test player whose first unit steps toward the enemy's edge, one cell a turn, until its team
// sees an enemy, and never fires. In "Finalize" it writes down what "GetUnits" lends it then.
#include <string>

#include "plugin_api/uInterface.h"

namespace {

std::string Log;

std::string Cell(TPoint Point) {
  return "(" + std::to_string(Point.X) + ", " + std::to_string(Point.Y) + ")";
}

}  // namespace

extern "C" {

int32_t GetReleaseVersion() {
  return ReleaseVersion;
}

void PlaceUnits(int32_t, const IWarUnitList*, IWarField*) {}

bool Proceed2(const IWarUnitList* YourUnits, const IEnemyUnitList* EnemyUnits, IWarField*) {
  IWarUnit* Unit = YourUnits->Item(0);
  if (Unit && EnemyUnits->Count() == 0) Unit->Move(Unit->Team() == 1 ? dRight : dLeft);
  return true;
}

void Finalize() {
  const IWarUnitList* Own = nullptr;
  const IEnemyUnitList* Enemies = nullptr;
  IWarField* Field = nullptr;
  GetUnits(&Own, &Enemies, &Field);
  if (Field) Field->Release();
  if (!Own || !Own->Item(0) || !Enemies || !Enemies->Item(0)) {
    Log += "nothing lent\n";
    return;
  }
  Log += "own team " + std::to_string(Own->Item(0)->Team()) + " at " +
         Cell(Own->Item(0)->GetCoordinate()) + "; enemies " + std::to_string(Enemies->Count()) +
         ", the first at " + Cell(Enemies->Item(0)->GetCoordinate()) + "\n";
}

const char* CallLog() {
  return Log.c_str();
}
}
