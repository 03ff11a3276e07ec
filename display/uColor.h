// A colour as four components from 0 to 1, with the arithmetic the sprites' markings are made by.
#pragma once

#include <cstdint>

struct TQuadColor {
  double A = 0, R = 0, G = 0, B = 0;

  // Each byte of an ARGB value divided by 255.
  static TQuadColor FromARGB(uint32_t ARGB);
  // Each component times 255, truncated toward zero, in its byte.
  uint32_t ToARGB() const;

  // Component by component; below 0 becomes 0.
  friend TQuadColor operator-(const TQuadColor& Left, const TQuadColor& Right);
  // Component by component; above 1 becomes 1.
  friend TQuadColor operator+(const TQuadColor& Left, const TQuadColor& Right);
};

// Untinted: every bit set leaves a picture as it is.
constexpr uint32_t ColorWhite = 0xFFFFFFFF;

// The colour a team's sprites paint their markings in, normally and while they blink after a hit.
uint32_t NormalMarkingColor(int32_t Team);
uint32_t DamagedMarkingColor(int32_t Team);
