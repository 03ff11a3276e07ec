// The trace of a match: every call each player made through the boundary's host side, with where
// the match stood, its arguments and its answer, the unit called as it stood before the call,
// and for each refused command the reason the rules gave. One JSON object a line:
//   {"round": 3, "team": 1, "entry": "Proceed2", "call": "#4 utSoldier (3, 1) Move(dDown) ->
//   false",
//    "method": "Move", "arguments": "dDown", "answer": "false", "unit": 2, "kind": "utSoldier",
//    "cell": [3, 1], "reason": "lake", "why": "the cell is a lake"}
// "#4" is the handle the player holds; "unit" is the unit's place in the roster, "kind" and
// "cell" its kind and cell before the call (only for calls on units); "reason" and "why" come only
// with a refused command (Place, Move or Shoot answering false). "round" is 0 before the first.
#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <ostream>

#include "player_process/uPlayerHost.h"

class TUnitManager;

// Where a watched host side finds what its trace lines tell beside the call itself.
struct TTraceSource {
  std::function<const TUnitManager&()> Rules;  // the rules of the call under way
  std::function<int32_t()> Round;              // the round under way, 0 before the first
};

// From now on, every call Host answers for team Team's player becomes a trace line, handed to
// Sink as the call comes.
void WatchCalls(TPlayerHost& Host, int32_t Team, TTraceSource Source,
                std::function<void(const nlohmann::ordered_json& Line)> Sink);

// Writes the trace of every host side it is given to watch, line by line, as the calls come;
// with RefusedOnly, only the refused commands.
class TCallTrace {
 public:
  TCallTrace(std::ostream& Stream, const TUnitManager& UnitManager, bool RefusedOnly = false)
      : FStream(Stream), FUnitManager(UnitManager), FRefusedOnly(RefusedOnly) {}

  // The round of the calls from now on.
  void TurnBegins(int32_t Round) { FRound = Round; }
  // From now on every call that Host answers is written, as team Team's.
  void Watch(TPlayerHost& Host, int32_t Team);

 private:
  std::ostream& FStream;
  const TUnitManager& FUnitManager;
  bool FRefusedOnly;
  int32_t FRound = 0;
};
