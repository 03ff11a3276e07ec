// my_player: every unit fires at the weakest enemy it can hit without hitting one of its own, and
// otherwise steps toward the enemy; the artillery stays home and shells what the others see. It
// beats the sample player rusher from either side. Start from here: the rules are in the arena's
// docs/rules.md.
#include <cstdlib>

#include "uInterface.h"

namespace {

int32_t Distance(TPoint A, TPoint B) {
  return std::abs(A.X - B.X) + std::abs(A.Y - B.Y);
}

// A fallen unit keeps its cell but stops no shot, hence the health.
bool OwnUnitOn(const IWarUnitList* Own, TPoint Cell) {
  for (int32_t I = 0; I < Own->Count(); ++I)
    if (Own->Item(I)->Health() > 0 && Own->Item(I)->GetCoordinate() == Cell) return true;
  return false;
}

// Artillery strikes the 3 by 3 block around its target, our units in it too; a soldier (2 cells)
// or a tank (3) strikes the first living unit along its row or column.
bool CanHit(IWarUnit* Unit, const IWarUnitList* Own, TPoint Target) {
  const TPoint From = Unit->GetCoordinate();
  if (Unit->UnitType() == utArtillery) {
    for (int32_t DX = -1; DX <= 1; ++DX)
      for (int32_t DY = -1; DY <= 1; ++DY)
        if (OwnUnitOn(Own, {Target.X + DX, Target.Y + DY})) return false;
    return true;
  }
  if ((From.X != Target.X) == (From.Y != Target.Y)) return false;  // off its lines, or itself
  if (Distance(From, Target) > (Unit->UnitType() == utSoldier ? 2 : 3)) return false;
  const int32_t StepX = (Target.X > From.X) - (Target.X < From.X);
  const int32_t StepY = (Target.Y > From.Y) - (Target.Y < From.Y);
  for (int32_t Step = 1; Step < Distance(From, Target); ++Step)
    if (OwnUnitOn(Own, {From.X + StepX * Step, From.Y + StepY * Step})) return false;
  return true;
}

bool Fire(IWarUnit* Unit, const IWarUnitList* Own, const IEnemyUnitList* Enemies) {
  IEnemyWarUnit* Weakest = nullptr;
  for (int32_t E = 0; E < Enemies->Count(); ++E) {
    IEnemyWarUnit* Enemy = Enemies->Item(E);
    if (Enemy->GetHealth() <= 0 || (Weakest && Enemy->GetHealth() >= Weakest->GetHealth()))
      continue;
    if (CanHit(Unit, Own, Enemy->GetCoordinate())) Weakest = Enemy;
  }
  if (!Weakest) return false;
  const TPoint Target = Weakest->GetCoordinate();
  return Unit->Shoot(Target.X, Target.Y);
}

// Toward the nearest enemy in sight, else straight across toward the enemy's edge: across
// first, then along the column, trying to fire after every step. A refused step changes nothing.
void Advance(IWarUnit* Unit, const IWarUnitList* Own, const IEnemyUnitList* Enemies,
             IWarField* Field) {
  while (Unit->MovePoints() > 0) {
    const TPoint From = Unit->GetCoordinate();
    TPoint To = {Unit->Team() == 1 ? Field->Height() - 1 : 0, From.Y};
    for (int32_t E = 0; E < Enemies->Count(); ++E) {
      const TPoint Cell = Enemies->Item(E)->GetCoordinate();
      if (Enemies->Item(E)->GetHealth() > 0 && Distance(From, Cell) < Distance(From, To)) To = Cell;
    }
    const bool Moved = (To.X != From.X && Unit->Move(To.X > From.X ? dRight : dLeft)) ||
                       (To.Y != From.Y && Unit->Move(To.Y > From.Y ? dDown : dUp));
    if (!Moved || Fire(Unit, Own, Enemies)) return;
  }
}

}  // namespace

extern "C" {

int32_t GetReleaseVersion() {
  return ReleaseVersion;
}

// The arena places every unit left unplaced on the lowest free cells of our edge column.
void PlaceUnits(int32_t, const IWarUnitList*, IWarField*) {}

bool Proceed2(const IWarUnitList* YourUnits, const IEnemyUnitList* EnemyUnits, IWarField* Field) {
  for (int32_t I = 0; I < YourUnits->Count(); ++I) {
    IWarUnit* Unit = YourUnits->Item(I);
    if (Unit->Health() <= 0 || Fire(Unit, YourUnits, EnemyUnits)) continue;
    if (Unit->UnitType() != utArtillery) Advance(Unit, YourUnits, EnemyUnits, Field);
  }
  return true;
}
}
