// The full health of each kind of unit, for code that knows a unit only by its kind (a replay's
// roster, a test position). The numbers themselves belong to the kinds.
#pragma once

#include <cstdint>

#include "plugin_api/uInterface.h"

// The health a unit of Kind starts with; 0 for a value that names no kind.
int32_t KindFullHealth(TWarUnitType Kind);
