#include "display/uColor.h"

#include <algorithm>

namespace {

uint32_t ToByte(double Component) {
  return static_cast<uint32_t>(Component * 255);
}

double FromByte(uint32_t ARGB, int Shift) {
  return ((ARGB >> Shift) & 0xFF) / 255.0;
}

uint32_t TeamColor(int32_t Team) {
  return Team == 1 ? 0xFFFF0000 : 0xFF0000FF;
}

const TQuadColor HalfAlpha{0.5, 0, 0, 0};

}  // namespace

TQuadColor TQuadColor::FromARGB(uint32_t ARGB) {
  return {FromByte(ARGB, 24), FromByte(ARGB, 16), FromByte(ARGB, 8), FromByte(ARGB, 0)};
}

uint32_t TQuadColor::ToARGB() const {
  return ToByte(A) << 24 | ToByte(R) << 16 | ToByte(G) << 8 | ToByte(B);
}

TQuadColor operator-(const TQuadColor& L, const TQuadColor& R) {
  return {std::max(L.A - R.A, 0.0), std::max(L.R - R.R, 0.0), std::max(L.G - R.G, 0.0),
          std::max(L.B - R.B, 0.0)};
}

TQuadColor operator+(const TQuadColor& L, const TQuadColor& R) {
  return {std::min(L.A + R.A, 1.0), std::min(L.R + R.R, 1.0), std::min(L.G + R.G, 1.0),
          std::min(L.B + R.B, 1.0)};
}

// The markings are the team's colour with half its alpha taken off, and that with the half added
// back; the round trips through ARGB make the normal colour's alpha 254, not 255.
uint32_t DamagedMarkingColor(int32_t Team) {
  return (TQuadColor::FromARGB(TeamColor(Team)) - HalfAlpha).ToARGB();
}

uint32_t NormalMarkingColor(int32_t Team) {
  return (TQuadColor::FromARGB(DamagedMarkingColor(Team)) + HalfAlpha).ToARGB();
}
