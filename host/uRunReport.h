// What arena-run prints: the summary of a match and its action log, as JSON.
#pragma once

#include <nlohmann/json.hpp>
#include <ostream>

#include "host/uMatchDriver.h"

class TUnitManager;

// The only team with living units after a played match, else 0.
int32_t Winner(const TMatchResult& Result, const TUnitManager& UnitManager);

// {"rounds", "outcome", "winner", "living", "records", "caption"}.
nlohmann::ordered_json MatchSummary(const TMatchResult& Result, const TUnitManager& UnitManager);

// Every record of the action log, one JSON object a line, in log order.
void WriteActionLog(std::ostream& Stream, const TUnitManager& UnitManager);
