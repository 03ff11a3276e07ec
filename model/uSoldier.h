// The soldier, with its numbers from the kinds' table and its own shooting pattern.
#pragma once

#include "model/uShootingMethods.h"
#include "model/uWarUnitKind.h"

class TSoldier final : public TWarUnitKind<utSoldier, TShootSoldier> {
 public:
  using TWarUnitKind::TWarUnitKind;
};
