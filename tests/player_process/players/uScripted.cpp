// A scripted test player that plays at random from a seed (the environment's ARENA_SCRIPT_SEED)
// and writes every answer it receives, in order, to ARENA_SCRIPT_DIR/team-<team>.txt at
// "Finalize" (to its standard output where the sandbox hides that folder): queries of its own
// units, of enemies and of the field, commands that succeed and commands the rules refuse, values
// that name no direction, indices outside the lists, QueryInterface, AddRef and Release in pairs,
// and "GetUnits". Given the same answers it makes the same calls, so two ways of running it that
// answer alike write the same file.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "plugin_api/uInterface.h"

namespace {

uint64_t State = 0;
int32_t OurTeam = 0;
std::string Transcript;

uint32_t Next(uint32_t Bound) {
  State ^= State << 13;
  State ^= State >> 7;
  State ^= State << 17;
  return uint32_t(State % Bound);
}

template <class T>
void Note(const char* What, T Value) {
  Transcript += std::string(What) + " " + std::to_string(int64_t(Value)) + "\n";
}

void Note(const char* What, TPoint Point) {
  Transcript +=
      std::string(What) + " " + std::to_string(Point.X) + "," + std::to_string(Point.Y) + "\n";
}

void AskEnemy(IEnemyWarUnit* Enemy) {
  if (!Enemy) {
    Note("enemy", 0);
    return;
  }
  Note("enemy at", Enemy->GetCoordinate());
  Note("enemy health", Enemy->GetHealth());
  Note("enemy kind", Enemy->GetUnitType());
  if (Next(4) == 0) {
    IWarUnit* AsUnit = nullptr;
    Note("query", Enemy->QueryInterface(IID_IWarUnit, reinterpret_cast<void**>(&AsUnit)));
    if (AsUnit) {
      Note("enemy points", AsUnit->MovePoints());
      Note("enemy move", AsUnit->Move(TDirection(Next(4))));
      Note("enemy team", AsUnit->Team());
      Note("release", AsUnit->Release());
    }
    void* Other = nullptr;
    Note("query enemy iid", Enemy->QueryInterface(IID_IEnemyWarUnit, &Other));
  }
}

void Command(IWarUnit* Unit, IWarField* Field) {
  Note("at", Unit->GetCoordinate());
  Note("points", Unit->MovePoints());
  Note("state", Unit->UnitState());
  Note("health", Unit->Health());
  switch (Next(5)) {
    case 0:
    case 1:
      Note("move", Unit->Move(TDirection(Next(6))));
      break;
    case 2:
      Note("shoot", Unit->Shoot(int32_t(Next(10)) - 1, int32_t(Next(10)) - 1));
      break;
    case 3:
      Note("terrain", Field->Terrain(int32_t(Next(10)) - 1, int32_t(Next(10)) - 1));
      break;
    default:
      Note("addref", Unit->AddRef());
      Note("release", Unit->Release());
  }
}

void Look(const IEnemyUnitList* Enemies) {
  const int32_t Count = Enemies->Count();
  Note("enemies", Count);
  for (int32_t I = -1; I <= Count; ++I)
    if (Next(3) == 0) AskEnemy(Enemies->Item(I));
}

}  // namespace

extern "C" {

int32_t GetReleaseVersion() {
  return ReleaseVersion;
}

void PlaceUnits(int32_t TeamNumber, const IWarUnitList* YourUnits, IWarField* Field) {
  OurTeam = TeamNumber;
  const char* Seed = std::getenv("ARENA_SCRIPT_SEED");
  State = 0x9E3779B97F4A7C15ull * uint64_t((Seed ? std::atoll(Seed) : 1) * 2 + TeamNumber) | 1;
  const int32_t Edge = TeamNumber == 1 ? 0 : Field->Height() - 1;
  for (int32_t I = 0; I < YourUnits->Count(); ++I) {
    IWarUnit* Unit = YourUnits->Item(I);
    Note("place", Unit->Place(TPoint{Edge, int32_t(Next(9)) - 1}));
    Note("masked", Unit->GetCoordinate());
  }
}

bool Proceed2(const IWarUnitList* YourUnits, const IEnemyUnitList* EnemyUnits, IWarField* Field) {
  Note("turn", YourUnits->Count());
  Look(EnemyUnits);
  for (int32_t Steps = int32_t(Next(12)); Steps > 0; --Steps) {
    IWarUnit* Unit = YourUnits->Item(int32_t(Next(uint32_t(YourUnits->Count()) + 2)) - 1);
    if (!Unit) {
      Note("no unit", 0);
      continue;
    }
    Command(Unit, Field);
    if (Next(4) == 0) Look(EnemyUnits);
  }
  if (Next(3) == 0) {
    const IWarUnitList* Own = nullptr;
    const IEnemyUnitList* Enemies = nullptr;
    IWarField* Lent = nullptr;
    GetUnits(&Own, &Enemies, &Lent);
    Note("same lists", Own == YourUnits && Enemies == EnemyUnits);
    Note("same field", Lent == Field);
    if (Lent) Note("release field", Lent->Release());
  }
  return true;
}

void Finalize() {
  const char* Folder = std::getenv("ARENA_SCRIPT_DIR");
  if (!Folder) return;
  std::ofstream File(std::string(Folder) + "/team-" + std::to_string(OurTeam) + ".txt");
  if (File)
    File << Transcript;
  else
    std::cout << Transcript << std::flush;
}
}
