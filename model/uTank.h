// The tank: health 9, 3 move points a turn.
#pragma once

#include "model/uShootingMethods.h"
#include "model/uWarUnitKind.h"

class TTank final : public TWarUnitKind<utTank, 9, 3, TShootTank> {
 public:
  using TWarUnitKind::TWarUnitKind;
};
