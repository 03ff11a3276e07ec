#include "match/uHostExports.h"

#include "plugin_api/uInterface.h"
#include "rules/uUnitManager.h"

namespace {

TUnitManager* GMatchUnitManager = nullptr;

}  // namespace

void SetMatchUnitManager(TUnitManager* UnitManager) {
  GMatchUnitManager = UnitManager;
}

TUnitManager* MatchUnitManager() {
  return GMatchUnitManager;
}

extern "C" int32_t GetReleaseVersion() {
  return ReleaseVersion;
}

// Players may pass null for any holder they do not want filled. Outside a match there is
// nothing to lend, and every holder that is given receives null.
extern "C" void GetUnits(const IWarUnitList** YourUnits, const IEnemyUnitList** EnemyUnits,
                         IWarField** WarField) {
  TUnitManager* Manager = GMatchUnitManager;
  const IWarUnitList* Own = nullptr;
  const IEnemyUnitList* Enemies = nullptr;
  IWarField* Field = nullptr;
  if (Manager) {
    const int32_t Team = Manager->CurrentTeam();
    Enemies = &Manager->GetVisibleUnitsList(Team);
    Own = &Manager->GetTeamUnitsList(Team);
    Field = Manager->WarField();
  }
  if (YourUnits) *YourUnits = Own;
  if (EnemyUnits) *EnemyUnits = Enemies;
  if (!WarField) return;
  // The player owns this reference and gives it back with Release.
  if (Field) Field->AddRef();
  *WarField = Field;
}
