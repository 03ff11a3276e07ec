#include "tests/rules/rules_oracle.h"

#include <set>

bool IsDeadNow(IInternalWarUnit* Unit) {
  return Unit->IsDead();
}

const char* const* SightPicture(TWarUnitType Kind) {
  static constexpr const char* Soldier[5] = {"..+..", ".+++.", "++U++", ".+++.", "..+.."};
  static constexpr const char* Tank[5] = {".+++.", "+++++", "++U++", "+++++", ".+++."};
  static constexpr const char* Artillery[5] = {"..+..", "..+..", "++U++", "..+..", "..+.."};
  static constexpr const char* Blind[5] = {".....", ".....", ".....", ".....", "....."};
  switch (Kind) {
    case utSoldier:
      return Soldier;
    case utTank:
      return Tank;
    case utArtillery:
      return Artillery;
    default:
      return Blind;
  }
}

bool SeesOffset(TWarUnitType Kind, int32_t DX, int32_t DY) {
  return SightPicture(Kind)[DY + 2][DX + 2] != '.';
}

IInternalWarUnit* ScanForLivingUnit(const TInternalUnitList& Roster, TPoint Cell,
                                    const TDeadTest& IsDead) {
  for (int32_t I = 0; I < Roster.Count(); ++I) {
    IInternalWarUnit* Unit = Roster.Item(I);
    if (Unit->Coordinate() == Cell && !IsDead(Unit)) return Unit;
  }
  return nullptr;
}

std::vector<IInternalWarUnit*> Sightings(const TInternalUnitList& Roster, int32_t Team,
                                         const TDeadTest& IsDead) {
  std::vector<IInternalWarUnit*> Seen;
  for (int32_t I = 0; I < Roster.Count(); ++I) {
    IInternalWarUnit* Viewer = Roster.Item(I);
    if (Viewer->Team() != Team) continue;
    const TPoint From = Viewer->Coordinate();
    for (int32_t DX = -2; DX <= 2; ++DX)
      for (int32_t DY = -2; DY <= 2; ++DY) {
        if (!SeesOffset(Viewer->UnitType(), DX, DY)) continue;
        if (IInternalWarUnit* Unit = ScanForLivingUnit(Roster, {From.X + DX, From.Y + DY}, IsDead))
          Seen.push_back(Unit);
      }
  }
  return Seen;
}

std::vector<IEnemyWarUnit*> ExpectedEnemies(const TInternalUnitList& Roster, int32_t Team) {
  std::vector<IEnemyWarUnit*> Enemies;
  for (IInternalWarUnit* Unit : Sightings(Roster, Team))
    if (Unit->Team() != Team) Enemies.push_back(Unit);
  return Enemies;
}

int32_t FullHealth(TWarUnitType Kind) {
  switch (Kind) {
    case utSoldier:
      return 6;
    case utTank:
      return 9;
    case utArtillery:
      return 4;
    default:
      return 0;
  }
}

bool GameOverByCount(const TInternalUnitList& Roster) {
  std::set<int32_t> Teams;
  for (int32_t I = 0; I < Roster.Count(); ++I)
    if (!Roster.Item(I)->IsDead()) Teams.insert(Roster.Item(I)->Team());
  return Teams.size() <= 1;
}
