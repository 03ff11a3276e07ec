// What arena-run prints: the summary of a match, as JSON.
#pragma once

#include <nlohmann/json.hpp>

#include "match/uMatchDriver.h"

class TUnitManager;

// The only team with living units after a played match, else 0.
int32_t Winner(const TMatchResult& Result, const TUnitManager& UnitManager);

// {"rounds", "outcome", "winner", "living", "records", "caption"}, and "fault" when there was one.
nlohmann::ordered_json MatchSummary(const TMatchResult& Result, const TUnitManager& UnitManager);

// {"team", "player", "entry", "round", "reason"}.
nlohmann::ordered_json FaultReport(const TFault& Fault);
