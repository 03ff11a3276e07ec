// A test player that commands one tank of team 1 through a fixed script against a team 2 soldier
// that stands on (7, 0), and writes what the host answers into a log read through the extra
// export "ProbeLog":
//   placement: its own unit masked, Move refused, Place once on (0, 1) and never twice;
//   turn 1: three steps right to (3, 1), the soldier out of sight;
//   turn 2: two steps right to (5, 1), where the soldier is seen; the soldier's IWarUnit refuses
//           commands; "GetUnits" lends the lists and field of the call; a reference to the
//           soldier is kept and the tank steps back out of sight;
//   turn 3: the kept reference answers masked.
#include <string>

#include "plugin_api/uInterface.h"

namespace {

std::string Log;
int32_t Turn = 0;
IEnemyWarUnit* Kept = nullptr;

std::string Text(TPoint Cell) {
  return std::to_string(Cell.X) + "," + std::to_string(Cell.Y);
}
std::string Text(int32_t Value) {
  return std::to_string(Value);
}
std::string Text(bool Value) {
  return Value ? "1" : "0";
}

std::string Seen(IEnemyWarUnit* Unit) {
  return Text(Unit->GetCoordinate()) + " " + Text(Unit->GetHealth()) + " " +
         Text(int32_t(Unit->GetUnitType()));
}

void Note(const std::string& Line) {
  Log += Line + "\n";
}

// The new reference that "GetUnits" hands out shows in the count: one more than before.
bool HandsCountedField(IWarField* Field) {
  const uint32_t Before = Field->AddRef();
  Field->Release();
  IWarField* Lent = nullptr;
  GetUnits(nullptr, nullptr, &Lent);
  const uint32_t After = Lent->AddRef();
  Lent->Release();
  Lent->Release();
  return Lent == Field && After == Before + 1;
}

void ProbeEnemy(const IWarUnitList* YourUnits, const IEnemyUnitList* EnemyUnits, IWarField* Field) {
  IEnemyWarUnit* Enemy = EnemyUnits->Item(0);
  IWarUnit* AsUnit = nullptr;
  if (Enemy->QueryInterface(IID_IWarUnit, reinterpret_cast<void**>(&AsUnit)) != S_OK) {
    Note("no IWarUnit for an enemy");
    return;
  }
  const int32_t MovePoints = AsUnit->MovePoints();
  const bool Moved = AsUnit->Move(dUp);
  const bool Shot = AsUnit->Shoot(7, 1);
  Note("seen " + Seen(Enemy) + " movepoints=" + Text(MovePoints) + " move=" + Text(Moved) +
       " shoot=" + Text(Shot));
  AsUnit->Release();
  const IWarUnitList* Own = nullptr;
  const IEnemyUnitList* Enemies = nullptr;
  GetUnits(&Own, &Enemies, nullptr);
  GetUnits(nullptr, nullptr, nullptr);
  Note("getunits own=" + Text(Own == YourUnits) + " enemies=" + Text(Enemies == EnemyUnits) +
       " field=" + Text(HandsCountedField(Field)));
  Enemy->AddRef();
  Kept = Enemy;
}

}  // namespace

extern "C" {

const char* ProbeLog() {
  return Log.c_str();
}

int32_t GetReleaseVersion() {
  return ReleaseVersion;
}

void PlaceUnits(int32_t TeamNumber, const IWarUnitList* YourUnits, IWarField*) {
  IWarUnit* Tank = YourUnits->Item(0);
  const IWarUnitList* Own = nullptr;
  const IEnemyUnitList* Enemies = nullptr;
  GetUnits(&Own, &Enemies, nullptr);
  Note("place team=" + Text(TeamNumber) + " lists=" + Text(Own->Count()) + "," +
       Text(Enemies->Count()));
  Note("masked " + Seen(Tank) + " movepoints=" + Text(Tank->MovePoints()));
  Note("true team=" + Text(Tank->Team()) + " health=" + Text(Tank->Health()) +
       " kind=" + Text(int32_t(Tank->UnitType())) + " placed=" + Text(Tank->IsPlaced()));
  // Each answer is taken in its own statement: the operands of + have no fixed order.
  const bool Moved = Tank->Move(dRight);
  const bool Placed = Tank->Place({0, 1});
  const bool PlacedAgain = Tank->Place({0, 2});
  Note("move=" + Text(Moved) + " place=" + Text(Placed) + " again=" + Text(PlacedAgain) +
       " placed=" + Text(Tank->IsPlaced()));
}

bool Proceed2(const IWarUnitList* YourUnits, const IEnemyUnitList* EnemyUnits, IWarField* Field) {
  IWarUnit* Tank = YourUnits->Item(0);
  switch (++Turn) {
    case 1:
      for (int I = 0; I < 3; ++I)
        Tank->Move(dRight);
      Note("turn 1 at " + Text(Tank->GetCoordinate()) + " enemies=" + Text(EnemyUnits->Count()));
      break;
    case 2:
      for (int I = 0; I < 2; ++I)
        Tank->Move(dRight);
      Note("turn 2 at " + Text(Tank->GetCoordinate()) + " enemies=" + Text(EnemyUnits->Count()));
      if (EnemyUnits->Count() == 0) break;
      ProbeEnemy(YourUnits, EnemyUnits, Field);
      Tank->Move(dLeft);
      Note("back at " + Text(Tank->GetCoordinate()) + " enemies=" + Text(EnemyUnits->Count()) +
           " kept " + (Kept ? Seen(Kept) : "none"));
      break;
    case 3:
      if (!Kept) break;
      Note("turn 3 kept " + Seen(Kept));
      Kept->Release();
      break;
  }
  return true;
}
}
