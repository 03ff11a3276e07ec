// One explosion flare over one cell, alive for as long as its explosion is replayed.
#pragma once

#include <cstdint>

#include "engine/QuadEngine.h"
#include "model/uRefCounted.h"

class TDrawEffect {
 public:
  // X and Y name a cell; the 24 by 24 flare sits near its middle.
  TDrawEffect(const TRef<IQuadTexture>& Texture, double TimeOfLife, int32_t X, int32_t Y);

  // Draws the stage for FCurrentTimer, the replay's time on its explosion record. Answers false,
  // drawing nothing, once the effect is over: at its lifetime, and at 0, when the record has
  // ended; the caller then drops it from the effects list.
  bool Draw(double FCurrentTimer) const;

  double X() const { return FX; }
  double Y() const { return FY; }

 private:
  TRef<IQuadTexture> FTexture;
  double FTimeOfLife;
  double FX, FY;  // top-left corner, in pixels
};
