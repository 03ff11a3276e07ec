#include "model/uShootingMethods.h"

#include <limits>

namespace {

int32_t Sign(int32_t From, int32_t To) {
  return (To > From) - (To < From);
}

// A step that would leave the range of a 32-bit coordinate cannot be a target on any field.
bool CanStep(int32_t Value, int32_t Step, int32_t Count) {
  const int64_t End = int64_t(Value) + int64_t(Step) * Count;
  return End >= std::numeric_limits<int32_t>::min() && End <= std::numeric_limits<int32_t>::max();
}

// The Count cells next to the shooter toward the target, nearest first. A target off the
// shooter's row and column is not valid. A target on the shooter's own cell lists that cell.
TDamageList LineShot(TPoint ShooterPoint, TPoint TargetPoint, int32_t Count, int32_t Damage) {
  TDamageList List;
  if (ShooterPoint.X != TargetPoint.X && ShooterPoint.Y != TargetPoint.Y) return List;
  const int32_t DX = Sign(ShooterPoint.X, TargetPoint.X);
  const int32_t DY = Sign(ShooterPoint.Y, TargetPoint.Y);
  if (!CanStep(ShooterPoint.X, DX, Count) || !CanStep(ShooterPoint.Y, DY, Count)) return List;
  TPoint P = ShooterPoint;
  for (int32_t I = 0; I < Count; ++I) {
    P.X += DX;
    P.Y += DY;
    List.push_back({P, Damage, dtConsecutive});
  }
  return List;
}

}  // namespace

TDamageList TShootSoldier::Shoot(TPoint ShooterPoint, TPoint TargetPoint) {
  return LineShot(ShooterPoint, TargetPoint, 2, 2);
}

TDamageList TShootTank::Shoot(TPoint ShooterPoint, TPoint TargetPoint) {
  return LineShot(ShooterPoint, TargetPoint, 3, 3);
}

TDamageList TShootArtillery::Shoot(TPoint, TPoint TargetPoint) {
  TDamageList List;
  if (!CanStep(TargetPoint.X, -1, 1) || !CanStep(TargetPoint.X, 1, 1) ||
      !CanStep(TargetPoint.Y, -1, 1) || !CanStep(TargetPoint.Y, 1, 1))
    return List;
  // Counted by offset: a loop up to TargetPoint.X + 1 would step past the largest coordinate.
  for (int32_t DX = -1; DX <= 1; ++DX)
    for (int32_t DY = -1; DY <= 1; ++DY)
      List.push_back({{TargetPoint.X + DX, TargetPoint.Y + DY}, 2, dtSimultaneous});
  return List;
}
