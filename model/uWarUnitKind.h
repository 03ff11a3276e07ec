// What makes a kind of unit: its type, full health, move points per turn and shooting method.
#pragma once

#include "model/uWarUnit.h"

template <TWarUnitType Kind, int32_t FullHealth, int32_t TurnMovePoints, class ShootingMethod>
class TWarUnitKind : public TWarUnit {
 public:
  static constexpr int32_t KindHealth = FullHealth;

  explicit TWarUnitKind(int32_t TeamNumber) : TWarUnit(TeamNumber) { Init(); }
  TWarUnitKind(int32_t X, int32_t Y, int32_t TeamNumber) : TWarUnit(X, Y, TeamNumber) { Init(); }

  void SetReady() override {
    TWarUnit::SetReady();
    FMovePoints = TurnMovePoints;
  }

 private:
  void Init() {
    SetKind(Kind, FullHealth, TRef<IShootingMethod>::Retain(new ShootingMethod));
    SetReady();
  }
};
