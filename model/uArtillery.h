// The artillery: health 4, 1 move point a turn.
#pragma once

#include "model/uShootingMethods.h"
#include "model/uWarUnitKind.h"

class TArtillery final : public TWarUnitKind<utArtillery, 4, 1, TShootArtillery> {
 public:
  using TWarUnitKind::TWarUnitKind;
};
