/*
 * Builds the grid and answers what its cells cost and cover. Lookups by coordinate go through the
 * const Cell, which checks the bounds and gives null outside them; Terrain turns that null into
 * tError. Cost and cover then come from the ground's row in TerrainKinds, so a place outside takes
 * no points and spares no damage.
 */
#include "model/uWarField.h"

#include "model/uTerrains.h"

TWarField::TWarField(int32_t Length, int32_t Width) : FLength(Length), FWidth(Width) {
  // Pinned: the field serves every match of the run and is never destroyed.
  PinForever();
  // A length of zero or less leaves no columns, and Cell then refuses every X.
  FCells.resize(Length > 0 ? Length : 0);
  for (int32_t X = 0; X < Length; ++X) {
    FCells[X].reserve(Width > 0 ? Width : 0);
    for (int32_t Y = 0; Y < Width; ++Y)
      FCells[X].emplace_back(TPoint{X, Y}, tField);
  }
}

int32_t TWarField::QueryInterface(const TGUID& IID, void** Obj) {
  return QuerySingleInterface<IWarField>(this, IID_IWarField, IID, Obj);
}

const TCell* TWarField::Cell(int32_t X, int32_t Y) const {
  if (X < 0 || X > FLength - 1 || Y < 0 || Y > FWidth - 1) return nullptr;
  return &FCells[X][Y];
}

TCell* TWarField::Cell(int32_t X, int32_t Y) {
  return const_cast<TCell*>(static_cast<const TWarField*>(this)->Cell(X, Y));
}

TTerrain TWarField::Terrain(int32_t X, int32_t Y) {
  const TCell* Found = Cell(X, Y);
  return Found ? Found->Terrain() : tError;
}

void TWarField::SetTerrain(int32_t X, int32_t Y, TTerrain Terrain) {
  if (TCell* Found = Cell(X, Y)) Found->SetTerrain(Terrain);
}

int32_t TWarField::ModifyMovePoints(int32_t X, int32_t Y, int32_t MovePoints) {
  // With 3 points, entering a field cell leaves 2 and entering a forest cell leaves 0.
  const TTerrainKind& Kind = TerrainKind(Terrain(X, Y));
  return Kind.EndsMove ? 0 : MovePoints - Kind.MoveCost;
}

int32_t TWarField::ModifyDefence(TPoint Coordinate, TWarUnitType UnitType) {
  return UnitType == utSoldier ? TerrainKind(Terrain(Coordinate)).SoldierCover : 0;
}
