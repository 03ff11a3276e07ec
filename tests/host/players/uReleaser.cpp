// A test player that plays a plain attacking game and gives back SURPLUS_RELEASES references more
// than it was ever handed, each time it is handed anything: the field, every unit of its own and
// every enemy it sees, in every entry point. Built with 0 it is the same game without them.
#include "plugin_api/uInterface.h"

namespace {

constexpr int SurplusReleases = SURPLUS_RELEASES;

void ReleaseMany(IInterface* Object) {
  if (!Object) return;
  for (int I = 0; I < SurplusReleases; ++I)
    Object->Release();
}

template <class T>
void ReleaseEvery(const IUnitList<T>* List) {
  for (int32_t I = 0; List && I < List->Count(); ++I)
    ReleaseMany(List->Item(I));
}

void ReleaseLent() {
  const IWarUnitList* Own = nullptr;
  const IEnemyUnitList* Enemies = nullptr;
  IWarField* Field = nullptr;
  GetUnits(&Own, &Enemies, &Field);
  ReleaseEvery(Own);
  ReleaseEvery(Enemies);
  ReleaseMany(Field);
}

void Attack(const IWarUnitList* YourUnits, const IEnemyUnitList* EnemyUnits) {
  for (int32_t I = 0; I < YourUnits->Count(); ++I) {
    IWarUnit* Unit = YourUnits->Item(I);
    Unit->Move(Unit->Team() == 1 ? dRight : dLeft);
    for (int32_t E = 0; E < EnemyUnits->Count(); ++E) {
      const TPoint Target = EnemyUnits->Item(E)->GetCoordinate();
      if (Unit->Shoot(Target.X, Target.Y)) break;
    }
  }
}

}  // namespace

extern "C" {

int32_t GetReleaseVersion() {
  return ReleaseVersion;
}

void Initialize() {
  ReleaseLent();
}

void PlaceUnits(int32_t, const IWarUnitList* YourUnits, IWarField* WarField) {
  ReleaseEvery(YourUnits);
  ReleaseMany(WarField);
  ReleaseLent();
}

bool Proceed2(const IWarUnitList* YourUnits, const IEnemyUnitList* EnemyUnits,
              IWarField* WarField) {
  ReleaseEvery(YourUnits);
  ReleaseEvery(EnemyUnits);
  ReleaseMany(WarField);
  ReleaseLent();
  Attack(YourUnits, EnemyUnits);
  ReleaseEvery(YourUnits);
  ReleaseEvery(EnemyUnits);
  return true;
}

void Finalize() {
  ReleaseLent();
}
}
