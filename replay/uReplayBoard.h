// The board as a replay file tells it: every unit of the roster with its cell and health after
// some number of the file's records, without playing or drawing anything.
#pragma once

#include <cstdint>
#include <vector>

#include "replay/uReplayFile.h"

struct TBoardUnit {
  TWarUnitType Kind;
  int32_t Team;
  TPoint Cell{-1, -1};  // (-1, -1) until the unit is placed
  int32_t Health;       // full health until the first hit
  bool Dead = false;

  bool operator==(const TBoardUnit&) const = default;
};

// The roster after the first Count records of Replay (all of them when Count is larger).
std::vector<TBoardUnit> BoardAfter(const TReplay& Replay, size_t Count);
