// A match of real sample players, played by the real driver and written as a replay file by the
// real recorder, in memory.
#pragma once

#include <string>
#include <vector>

#include "match/uMatchDriver.h"
#include "rules/uUnitManager.h"

struct TRecordedReplay {
  TUnitManager* Manager;  // the match's own rules, pinned as in the program
  TMatchResult Result;
  std::string Text;  // the replay file
};

// Plays the sample players named (e.g. "tactician") with Counts on the standard map.
TRecordedReplay RecordMatch(const std::vector<std::string>& Players, const TArmyCounts& Counts);
