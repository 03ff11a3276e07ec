// What arena-run prints: the summary of a match, as JSON.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include "match/uMatchDriver.h"

// {"rounds", "outcome", "winner", "living", "records", "caption"}, and "fault" when there was one;
// all as the match decided them when its last turn ended.
nlohmann::ordered_json MatchSummary(const TMatchResult& Result);

// {"team", "player", "entry", "round", "reason"}.
nlohmann::ordered_json FaultReport(const TFault& Fault);
