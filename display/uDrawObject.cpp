/*
 * Draws a unit's picture, team markings, health number and muzzle flash from state that the
 * replayer changes between frames. Move and PreciseCoordinate set the corner in pixels, Shoot sets
 * the facing and the flash frame, and drawing only reads them. Tanks and artillery add a flash to
 * the common drawing, while soldiers compose up to three figures of their own. A missing texture
 * or font just leaves out its part of the picture.
 */
#include "display/uDrawObject.h"

#include <cmath>
#include <string>

#include "display/uColor.h"
#include "display/uResources.h"
#include "model/uSoldier.h"

namespace {

constexpr double CellSize = 80;
constexpr double SlideSpeed = 160;  // pixels a second: one cell in half a second
constexpr double FlashFrameTime = 0.1;

double Sign(int32_t Value) {
  return (Value > 0) - (Value < 0);
}

TDirection StartingFacing(int32_t Team) {
  switch (Team) {
    case 1:
      return dRight;
    case 2:
      return dLeft;
    default:
      return dUp;
  }
}

// The facing from BeginPoint toward EndPoint, each test overriding the one before; points that
// do not differ keep Current.
TDirection FacingToward(TPoint BeginPoint, TPoint EndPoint, TDirection Current) {
  TDirection Facing = Current;
  if (BeginPoint.X < EndPoint.X) Facing = dRight;
  if (BeginPoint.X > EndPoint.X) Facing = dLeft;
  // The vertical tests come last and so win on a diagonal: from (2, 2) to (5, 1) gives dRight
  // first, then dUp.
  if (BeginPoint.Y < EndPoint.Y) Facing = dDown;
  if (BeginPoint.Y > EndPoint.Y) Facing = dUp;
  return Facing;
}

// Rounds down to whole frames: 0.25 s into a shot gives 2.5 and so frame 2.
int32_t FlashFrame(double FCurrentTimer) {
  return static_cast<int32_t>(std::floor(FCurrentTimer / FlashFrameTime));
}

void DrawFrameOf(const TRef<IQuadTexture>& Texture, double X, double Y, int32_t Frame,
                 uint32_t Color) {
  // The engine takes 16-bit frame numbers: -1 becomes a frame past the last, which draws nothing.
  if (Texture) Texture->DrawFrame(X, Y, static_cast<uint16_t>(Frame), Color);
}

}  // namespace

// The texture references are copied here, so a sprite made while its unit's texture is still empty
// stays without a picture.
TDrawObject::TDrawObject(IInternalWarUnit* AUnit)
    : FUnit(TRef<IInternalWarUnit>::Retain(AUnit)),
      Texture(UnitTexture(AUnit->UnitType())),
      ShotTexture(BangTexture),
      FX(AUnit->Coordinate().X * CellSize),
      FY(AUnit->Coordinate().Y * CellSize),
      FHealth(AUnit->Health()),
      FDirection(StartingFacing(AUnit->Team())) {}

void TDrawObject::Move(TPoint BeginPoint, TPoint EndPoint, double dt) {
  // Only the sign of the difference counts, so the speed is the same for any distance. Half a
  // second adds up to 80 pixels, one cell; PreciseCoordinate then removes any overshoot.
  FX += Sign(EndPoint.X - BeginPoint.X) * SlideSpeed * dt;
  FY += Sign(EndPoint.Y - BeginPoint.Y) * SlideSpeed * dt;
  FDirection = FacingToward(BeginPoint, EndPoint, FDirection);
}

void TDrawObject::PreciseCoordinate(TPoint Point) {
  FX = Point.X * CellSize;
  FY = Point.Y * CellSize;
}

// A sprite that must turn spends the shot's first frame turning and flashes from the next on.
void TDrawObject::Shoot(TPoint BeginPoint, TPoint EndPoint, double FCurrentTimer) {
  const TDirection Facing = FacingToward(BeginPoint, EndPoint, FDirection);
  if (Facing != FDirection)
    FDirection = Facing;
  else
    FShotFrame = FlashFrame(FCurrentTimer);
}

uint32_t TDrawObject::MarkingColor() const {
  const int32_t Team = FUnit->Team();
  return FDrawDamaged ? DamagedMarkingColor(Team) : NormalMarkingColor(Team);
}

void TDrawObject::DrawFigure(double X, double Y) const {
  DrawFrameOf(Texture, X, Y, FDirection, ColorWhite);
  // The markings lie four frames after the picture of the same facing, so facing 2 uses frames 2
  // and 6. They are drawn second to lie over the picture.
  DrawFrameOf(Texture, X, Y, FDirection + 4, MarkingColor());
}

void TDrawObject::DrawHealth() const {
  if (!GameFont) return;
  const std::string Digits = std::to_string(FHealth);
  // Decimal digits and the minus sign are ASCII, so widening each char gives valid UTF-16.
  const std::u16string Text(Digits.begin(), Digits.end());
  GameFont->TextOut(static_cast<float>(FX + 70), static_cast<float>(FY + 60), 1.0f, Text.c_str(),
                    ColorWhite, qfaRight);
}

void TDrawObject::DrawFlash(TPoint Offset) const {
  DrawFrameOf(ShotTexture, FX + Offset.X, FY + Offset.Y, FShotFrame, ColorWhite);
}

void TDrawObject::Draw() {
  DrawFigure(FX, FY);
  DrawHealth();
}

TDrawTank::TDrawTank(IInternalWarUnit* AUnit) : TDrawObject(AUnit) {}

void TDrawTank::Draw() {
  // Indexed by facing, in the order right, left, up, down. Facing right, the 24-pixel flash spans
  // 72 to 96 and so reaches past the cell's edge at 80.
  static constexpr TPoint FlashOffsets[] = {{72, 20}, {-10, 20}, {38, -10}, {38, 74}};
  TDrawObject::Draw();
  DrawFlash(FlashOffsets[FDirection]);
}

TDrawArtillery::TDrawArtillery(IInternalWarUnit* AUnit) : TDrawObject(AUnit) {}

void TDrawArtillery::Draw() {
  static constexpr TPoint FlashOffsets[] = {{72, 30}, {-10, 30}, {28, -10}, {28, 70}};
  TDrawObject::Draw();
  DrawFlash(FlashOffsets[FDirection]);
}

// With no turn to make, the flash starts on the shot's first frame, on the side the unit already
// faces, wherever the target is.
void TDrawArtillery::Shoot(TPoint, TPoint, double FCurrentTimer) {
  FShotFrame = FlashFrame(FCurrentTimer);
}

TDrawSoldier::TDrawSoldier(IInternalWarUnit* AUnit) : TDrawObject(AUnit) {}

void TDrawSoldier::Draw() {
  struct TFigure {
    TPoint Place;
    TPoint Flash[4];  // by facing: right, left, up, down
  };
  static constexpr TFigure A{{30, 0}, {{60, 18}, {18, -2}, {46, -12}, {32, 29}}};
  static constexpr TFigure B{{0, 30}, {{28, 48}, {-12, 28}, {12, 19}, {2, 61}}};
  static constexpr TFigure C{{40, 40}, {{77, 58}, {29, 43}, {57, 29}, {42, 68}}};
  // At full health all three figures show, above 2 two of them, and then one.
  const bool ShowA = FHealth == TSoldier::KindHealth, ShowB = FHealth > 2;
  if (ShowA) DrawFigure(FX + A.Place.X, FY + A.Place.Y);
  if (ShowB) DrawFigure(FX + B.Place.X, FY + B.Place.Y);
  // This figure has no health test: it stays until the sprite itself is removed, even at 0.
  DrawFigure(FX + C.Place.X, FY + C.Place.Y);
  DrawHealth();
  // Flashes follow all the figures, so that no figure covers a neighbour's flash.
  if (ShowA) DrawFlash(A.Flash[FDirection]);
  if (ShowB) DrawFlash(B.Flash[FDirection]);
  DrawFlash(C.Flash[FDirection]);
}
