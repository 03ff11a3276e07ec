// The trace of a match: every call each player made through the boundary's host side, with its
// arguments and its answer, and for each refused command the reason the rules gave. One JSON
// object a line:
//   {"team": 1, "call": "#4.Move(dUp) -> false", "method": "Move", "arguments": "dUp",
//    "answer": "false", "unit": 2, "reason": "lake", "why": "the cell is a lake"}
// "unit" is the place in the roster of a unit called (only for calls on units); "reason" and
// "why" come only with a refused command (Place, Move or Shoot answering false).
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <ostream>

#include "player_process/uPlayerHost.h"

class TUnitManager;

// One line of the trace for a call that Host answered for team Team's player.
nlohmann::ordered_json TraceLine(const TUnitManager& UnitManager, const TPlayerHost& Host,
                                 int32_t Team, const TRequest& Request, const TAnswer& Answer);

// Writes the trace of every host side it is given to watch, line by line, as the calls come.
class TCallTrace {
 public:
  TCallTrace(std::ostream& Stream, const TUnitManager& UnitManager)
      : FStream(Stream), FUnitManager(UnitManager) {}

  // From now on every call that Host answers is written, as team Team's.
  void Watch(TPlayerHost& Host, int32_t Team);

 private:
  std::ostream& FStream;
  const TUnitManager& FUnitManager;
};
