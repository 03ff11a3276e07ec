// The tank, with its numbers from the kinds' table and its own shooting pattern.
#pragma once

#include "model/uShootingMethods.h"
#include "model/uWarUnitKind.h"

class TTank final : public TWarUnitKind<utTank, TShootTank> {
 public:
  using TWarUnitKind::TWarUnitKind;
};
