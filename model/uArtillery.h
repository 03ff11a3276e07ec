// The artillery, with its numbers from the kinds' table and its own shooting pattern.
#pragma once

#include "model/uShootingMethods.h"
#include "model/uWarUnitKind.h"

class TArtillery final : public TWarUnitKind<utArtillery, TShootArtillery> {
 public:
  using TWarUnitKind::TWarUnitKind;
};
