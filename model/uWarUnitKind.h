// What makes a kind of unit: its type, whose row in the kinds' table gives its full health and
// move points per turn, and its shooting method.
#pragma once

#include "model/uUnitKinds.h"
#include "model/uWarUnit.h"

template <TWarUnitType Kind, class ShootingMethod>
class TWarUnitKind : public TWarUnit {
 public:
  static constexpr int32_t KindHealth = UnitKind(Kind).Health;

  explicit TWarUnitKind(int32_t TeamNumber) : TWarUnit(TeamNumber) { Init(); }
  TWarUnitKind(int32_t X, int32_t Y, int32_t TeamNumber) : TWarUnit(X, Y, TeamNumber) { Init(); }

  void SetReady() override {
    TWarUnit::SetReady();
    FMovePoints = UnitKind(Kind).MovePoints;
  }

 private:
  void Init() {
    SetKind(Kind, KindHealth, TRef<IShootingMethod>::Retain(new ShootingMethod));
    SetReady();
  }
};
