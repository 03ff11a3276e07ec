// The standard map, the one the window always plays and arena-run plays without --map: the
// bundled file standard.map, built into the programs.
#pragma once

#include "maps/uMapFile.h"

class TWarField;

const TMap& BuiltInStandardMap();

// Lays the standard map on an 8 by 8 field: forests in the middle, two lakes above and below
// them, both edge columns open.
void LayStandardMap(TWarField& WarField);
