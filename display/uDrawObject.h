// The sprites: one per unit on the board, drawn in its team's colour with its health number, and
// with a muzzle flash while it fires. The replayer moves, turns and flashes them.
#pragma once

#include <cstdint>

#include "engine/QuadEngine.h"
#include "model/uInterfaces.h"

class TDrawObject {
 public:
  virtual ~TDrawObject() = default;
  TDrawObject(const TDrawObject&) = delete;
  TDrawObject& operator=(const TDrawObject&) = delete;

  virtual void Draw();
  // Called in every frame of a shot with the seconds since it began.
  virtual void Shoot(TPoint BeginPoint, TPoint EndPoint, double FCurrentTimer);

  // Slides dt seconds from cell BeginPoint toward the neighbouring cell EndPoint, at 160 pixels a
  // second, facing the way it goes.
  void Move(TPoint BeginPoint, TPoint EndPoint, double dt);
  // Puts the sprite exactly on the cell.
  void PreciseCoordinate(TPoint Point);

  void SetHealth(int32_t Health) { FHealth = Health; }
  void SetDrawDamaged(bool DrawDamaged) { FDrawDamaged = DrawDamaged; }
  void SetShotFrame(int32_t ShotFrame) { FShotFrame = ShotFrame; }

  IInternalWarUnit* Unit() const { return FUnit.Get(); }
  double X() const { return FX; }
  double Y() const { return FY; }
  int32_t Health() const { return FHealth; }
  bool DrawDamaged() const { return FDrawDamaged; }
  TDirection Direction() const { return FDirection; }
  int32_t ShotFrame() const { return FShotFrame; }

 protected:
  // Drawn with the sprite sheet of the unit's kind.
  explicit TDrawObject(IInternalWarUnit* AUnit);

  // The team's marking colour, damaged while the sprite blinks after a hit.
  uint32_t MarkingColor() const;
  // The unit picture and its markings, with the top-left corner at (X, Y).
  void DrawFigure(double X, double Y) const;
  void DrawHealth() const;
  // The flash, at the sprite's corner plus the offset; nothing while no shot is under way.
  void DrawFlash(TPoint Offset) const;

  TRef<IInternalWarUnit> FUnit;
  TRef<IQuadTexture> Texture;
  TRef<IQuadTexture> ShotTexture;
  double FX, FY;  // top-left corner, in pixels
  int32_t FHealth;
  bool FDrawDamaged = false;
  TDirection FDirection;
  int32_t FShotFrame = -1;
};

class TDrawTank final : public TDrawObject {
 public:
  explicit TDrawTank(IInternalWarUnit* AUnit);
  void Draw() override;
};

class TDrawArtillery final : public TDrawObject {
 public:
  explicit TDrawArtillery(IInternalWarUnit* AUnit);
  void Draw() override;
  // Artillery never turns to fire.
  void Shoot(TPoint BeginPoint, TPoint EndPoint, double FCurrentTimer) override;
};

// A soldier unit is up to three figures, fewer as it loses health.
class TDrawSoldier final : public TDrawObject {
 public:
  explicit TDrawSoldier(IInternalWarUnit* AUnit);
  void Draw() override;
};
