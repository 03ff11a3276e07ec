// Turns, the fog of war and the end of the game.
#include "rules/uUnitManager.h"

#include <array>

#include "model/uUnitKinds.h"

namespace {

// The cells a kind sees, as offsets in scan order: dX in the outer loop, dY in the inner one.
struct TSightPattern {
  int32_t Count = 0;
  TPoint Offsets[25] = {};
};

constexpr TSightPattern MakePattern(TWarUnitType UnitType) {
  TSightPattern Pattern;
  for (int32_t DX = -2; DX <= 2; ++DX)
    for (int32_t DY = -2; DY <= 2; ++DY)
      if (UnitKind(UnitType).Sees(DX, DY)) Pattern.Offsets[Pattern.Count++] = TPoint{DX, DY};
  return Pattern;
}

constexpr auto Patterns = [] {
  std::array<TSightPattern, std::size(UnitKinds)> All;
  for (const TUnitKind& Kind : UnitKinds)
    All[Kind.Type] = MakePattern(Kind.Type);
  return All;
}();

const TSightPattern& PatternOf(TWarUnitType UnitType) {
  return UnitType < std::size(Patterns) ? Patterns[UnitType] : Patterns[utError];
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
  FCurrentView = &ViewOf(Value);
  FillUnits(*FCurrentView);
  // The switch put out every other team's lights. When nothing has changed since this team's
  // last look, that look is still what its units see: it is lit again instead of taken again.
  if (FCurrentView->SeenAt == FWorldVersion)
    LightSightings();
  else
    Look();
}

TTeamView& TUnitManager::ViewOf(int32_t Team) {
  for (const auto& View : FTeamViews)
    if (View->Team == Team) return *View;
  return *FTeamViews.emplace_back(std::make_unique<TTeamView>(Team));
}

void TUnitManager::FillUnits(TTeamView& View) {
  if (View.UnitsFromRoster == FUnitsList.Count()) return;
  View.Units.Clear();
  for (const auto& Unit : FUnitsList)
    if (Unit->Team() == View.Team) View.Units.Add(Unit.Get());
  View.UnitsFromRoster = FUnitsList.Count();
}

const TWarUnitList& TUnitManager::GetTeamUnitsList(int32_t Team) {
  TTeamView& View = ViewOf(Team);
  if (&View != FCurrentView) FillUnits(View);
  return View.Units;
}

const TEnemyUnitList& TUnitManager::GetVisibleUnitsList(int32_t) {
  UpdateVisibility();
  return FEnemyVisibleUnits;
}

void TUnitManager::UpdateVisibility() {
  // A look taken since the last change sees what a new one would, and lit what it would light.
  if (FCurrentView->SeenAt != FWorldVersion) Look();
}

void TUnitManager::Look() {
  FCurrentView->Sightings.clear();
  // Every entry of the team's list comes from the roster, so it is one of our own units.
  for (const auto& Unit : FCurrentView->Units)
    LookAround(static_cast<IInternalWarUnit*>(Unit.Get()), FCurrentView->Sightings);
  FCurrentView->SeenAt = FWorldVersion;
  LightSightings();
}

void TUnitManager::LookAround(IInternalWarUnit* Viewer, std::vector<IInternalWarUnit*>& Sightings) {
  const TPoint Origin = Viewer->GetCoordinate();
  const TSightPattern& Pattern = PatternOf(Viewer->UnitType());
  for (int32_t I = 0; I < Pattern.Count; ++I) {
    const TPoint Offset = Pattern.Offsets[I];
    if (IInternalWarUnit* Seen = GetUnitByCoord(Origin.X + Offset.X, Origin.Y + Offset.Y))
      Sightings.push_back(Seen);
  }
}

void TUnitManager::LightSightings() {
  FEnemyVisibleUnits.Clear();
  for (IInternalWarUnit* Seen : FCurrentView->Sightings) {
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
