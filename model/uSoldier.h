// The soldier: health 6, 2 move points a turn.
#pragma once

#include "model/uShootingMethods.h"
#include "model/uWarUnitKind.h"

class TSoldier final : public TWarUnitKind<utSoldier, 6, 2, TShootSoldier> {
 public:
  using TWarUnitKind::TWarUnitKind;
};
