// The battlefield: a grid of cells addressed first by X, then by Y, each with its terrain.
#pragma once

#include <cstdint>
#include <vector>

#include "model/uRefCounted.h"
#include "plugin_api/uInterface.h"

class TCell {
 public:
  TCell(TPoint Coordinate, TTerrain Terrain) : FCoordinate(Coordinate), FTerrain(Terrain) {}

  TPoint Coordinate() const { return FCoordinate; }
  TTerrain Terrain() const { return FTerrain; }
  void SetTerrain(TTerrain Terrain) { FTerrain = Terrain; }

  // Draws the cell's terrain picture; lives with the display.
  void Draw() const;

 private:
  TPoint FCoordinate;
  TTerrain FTerrain;
};

// The field is read-only once its map is laid, so the display and the match read it side by side
// without a lock.
class TWarField : public TInterfacedObject<IWarField> {
 public:
  // Length cells along X by Width cells along Y, all field.
  TWarField(int32_t Length, int32_t Width);

  int32_t QueryInterface(const TGUID& IID, void** Obj) override;

  // The extent along X (drawn as columns) and along Y (drawn as rows).
  int32_t Height() override { return FLength; }
  int32_t Width() override { return FWidth; }

  // tError outside the grid.
  TTerrain Terrain(int32_t X, int32_t Y) override;
  TTerrain Terrain(TPoint Coordinate) { return Terrain(Coordinate.X, Coordinate.Y); }

  // Any value is stored; outside the grid nothing happens.
  void SetTerrain(int32_t X, int32_t Y, TTerrain Terrain);

  // The move points a unit has left after entering the cell with MovePoints.
  int32_t ModifyMovePoints(int32_t X, int32_t Y, int32_t MovePoints);
  int32_t ModifyMovePoints(TPoint Coordinate, int32_t MovePoints) {
    return ModifyMovePoints(Coordinate.X, Coordinate.Y, MovePoints);
  }

  // The damage points per hit that a unit of that kind standing in the cell is spared.
  int32_t ModifyDefence(TPoint Coordinate, TWarUnitType UnitType);

  // Draws every cell, X in the outer loop; lives with the display.
  void Draw() const;

 private:
  const TCell* Cell(int32_t X, int32_t Y) const;
  TCell* Cell(int32_t X, int32_t Y);

  std::vector<std::vector<TCell>> FCells;
  int32_t FLength;
  int32_t FWidth;
};
