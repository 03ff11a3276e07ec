// A new unit of a kind named by its value, for code that builds units from data (the rules'
// armies, a replay's stand-ins).
#pragma once

#include <cstdint>

#include "model/uInterfaces.h"

// A unit of Kind for Team standing on Coordinate ((-1, -1): not placed); null for a value that
// names no kind.
TRef<IInternalWarUnit> NewUnit(TWarUnitType Kind, TPoint Coordinate, int32_t Team);
