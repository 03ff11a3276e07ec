// Turns, the fog of war and the end of the game.
#include "rules/uUnitManager.h"

#include <cstdlib>

namespace {

// Whether a unit of that kind sees the cell at (DX, DY) from its own, both within -2..2.
bool InSight(TWarUnitType UnitType, int32_t DX, int32_t DY) {
  const int32_t P = std::abs(DX * DY);
  switch (UnitType) {
    case utSoldier:
      return P <= 1;
    case utTank:
      return P != 4;
    case utArtillery:
      return P == 0;
    default:
      return false;
  }
}

}  // namespace

void TUnitManager::SetTeamTurn(int32_t Team) {
  FCurrentTeam = Team;
  for (const auto& Unit : FUnitsList)
    if (Unit->Team() == Team) Unit->SetReady();
  SetCurrentTeam(Team);
}

void TUnitManager::SetCurrentTeam(int32_t Value) {
  FCurrentTeam = Value;
  for (const auto& Unit : FUnitsList)
    Unit->SetCurrentTeam(Value);
  FCurrentTeamUnits.Clear();
  for (const auto& Unit : FUnitsList)
    if (Unit->Team() == Value) FCurrentTeamUnits.Add(Unit.Get());
  UpdateVisibility();
}

const TWarUnitList& TUnitManager::GetTeamUnitsList(int32_t Team) {
  if (Team == FCurrentTeam) return FCurrentTeamUnits;
  FOtherTeamUnits.Clear();
  for (const auto& Unit : FUnitsList)
    if (Unit->Team() == Team) FOtherTeamUnits.Add(Unit.Get());
  return FOtherTeamUnits;
}

const TEnemyUnitList& TUnitManager::GetVisibleUnitsList(int32_t) {
  UpdateVisibility();
  return FEnemyVisibleUnits;
}

void TUnitManager::UpdateVisibility() {
  FEnemyVisibleUnits.Clear();
  // Every entry of the team's list comes from the roster, so it is one of our own units.
  for (const auto& Unit : FCurrentTeamUnits)
    LookAround(static_cast<IInternalWarUnit*>(Unit.Get()));
}

void TUnitManager::LookAround(IInternalWarUnit* Viewer) {
  const TPoint Origin = Viewer->GetCoordinate();
  const TWarUnitType Kind = Viewer->UnitType();
  for (int32_t DX = -2; DX <= 2; ++DX)
    for (int32_t DY = -2; DY <= 2; ++DY) {
      if (!InSight(Kind, DX, DY)) continue;
      IInternalWarUnit* Seen = GetUnitByCoord(Origin.X + DX, Origin.Y + DY);
      if (!Seen) continue;
      Seen->SetIsVisible(true);
      if (Seen->Team() != FCurrentTeam) FEnemyVisibleUnits.Add(Seen);
    }
}

bool TUnitManager::GameOver() const {
  int32_t First = 0;
  for (const auto& Unit : FUnitsList) {
    if (Unit->IsDead()) continue;
    if (First == 0)
      First = Unit->Team();
    else if (Unit->Team() != First)
      return false;
  }
  return true;
}
