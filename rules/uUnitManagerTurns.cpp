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
  TTeamView& View = ViewOf(Team);
  // Readies every unit of the team, dead ones included, as each of them next reads its clock.
  ++View.Clock.Turns;
  SwitchTo(View);
}

void TUnitManager::SetCurrentTeam(int32_t Value) {
  SwitchTo(ViewOf(Value));
}

void TUnitManager::SwitchTo(TTeamView& View) {
  FCurrentTeam = View.Team;
  FCurrentView = &View;
  FClock.Switch(View.Team, View.Clock);
  FillUnits(View);
  // The switch put out every other team's lights. When nothing has changed since this team's
  // last look, that look is still what its units see: it is lit again instead of taken again.
  if (FCurrentView->SeenAt == FClock.WorldVersion())
    LightSightings();
  else
    Look();
}

TTeamView& TUnitManager::FirstViewOf(int32_t Team) {
  if (Team >= 0 && Team < NumberedViews)
    return *(FTeamViews[size_t(Team)] = std::make_unique<TTeamView>(Team));
  for (size_t I = NumberedViews; I < FTeamViews.size(); ++I)
    if (FTeamViews[I]->Team == Team) return *FTeamViews[I];
  return *FTeamViews.emplace_back(std::make_unique<TTeamView>(Team));
}

void TUnitManager::RefillUnits(TTeamView& View) {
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
  if (FCurrentView->SeenAt != FClock.WorldVersion()) Look();
}

void TUnitManager::Look() {
  TTeamView& View = *FCurrentView;
  View.Sighted.Clear();
  View.Enemies.clear();
  // Every entry of the team's list comes from the roster, so it is one of our own units.
  for (const auto& Unit : View.Units)
    LookAround(static_cast<IInternalWarUnit*>(Unit.Get()), View);
  View.SeenAt = FClock.WorldVersion();
  LightSightings();
}

void TUnitManager::LookAround(IInternalWarUnit* Viewer, TTeamView& View) {
  const TPoint Origin = Viewer->GetCoordinate();
  const TSightPattern& Pattern = PatternOf(Viewer->UnitType());
  for (int32_t I = 0; I < Pattern.Count; ++I) {
    const TPoint Offset = Pattern.Offsets[I];
    IInternalWarUnit* Seen = GetUnitByCoord(Origin.X + Offset.X, Origin.Y + Offset.Y);
    if (!Seen) continue;
    View.Sighted.Set(Seen->RosterIndex(), true);
    if (Seen->Team() != View.Team) View.Enemies.push_back(Seen);
  }
}

void TUnitManager::LightSightings() {
  FClock.Light(FCurrentView->Sighted);
  // An idle team sees no enemy turn after turn: its list stays empty without being touched.
  if (FEnemyVisibleUnits.Count() == 0 && FCurrentView->Enemies.empty()) return;
  FEnemyVisibleUnits.Clear();
  for (IInternalWarUnit* Seen : FCurrentView->Enemies)
    FEnemyVisibleUnits.Add(Seen);
}
