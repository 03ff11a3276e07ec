/*
 * Draws the texture frame that matches the elapsed time, until the effect's life ends.
 */
#include "display/uDrawEffect.h"

#include <cmath>

#include "display/uColor.h"

TDrawEffect::TDrawEffect(const TRef<IQuadTexture>& Texture, double TimeOfLife, int32_t X, int32_t Y)
    : FTexture(Texture), FTimeOfLife(TimeOfLife), FX(X * 80.0 + 30), FY(Y * 80.0 + 30) {}

bool TDrawEffect::Draw(double FCurrentTimer) const {
  if (FCurrentTimer >= FTimeOfLife || FCurrentTimer == 0) return false;
  // Each 0.1 on the timer is one frame: 0.25 gives frame 2.
  const auto Frame = static_cast<uint16_t>(std::floor(FCurrentTimer / 0.1));
  if (FTexture) FTexture->DrawFrame(FX, FY, Frame, ColorWhite);
  return true;
}
