// The three damage patterns. They only compute: neither the field nor the units are consulted.
#pragma once

#include "model/uInterfaces.h"

// Two cells along the row or column toward the target, 2 damage each, first living unit only.
class TShootSoldier : public TInterfacedObject<IShootingMethod> {
 public:
  TDamageList Shoot(TPoint ShooterPoint, TPoint TargetPoint) override;
};

// Three cells along the row or column toward the target, 3 damage each, first living unit only.
class TShootTank : public TInterfacedObject<IShootingMethod> {
 public:
  TDamageList Shoot(TPoint ShooterPoint, TPoint TargetPoint) override;
};

// The 3 by 3 block around any target, column by column, 2 damage each, all applied.
class TShootArtillery : public TInterfacedObject<IShootingMethod> {
 public:
  TDamageList Shoot(TPoint ShooterPoint, TPoint TargetPoint) override;
};
