// Answers the host side gives a player's process without its asking. With each call that lends
// lists, and with the answer to each command, it carries the answers of the queries that the
// player's side would keep until the next command (uStandIns.h) and that the player has lately
// asked: Count and Item of the call's lists, and those queries of each listed unit (an enemy's
// of IEnemyWarUnit only); with the first call that lends the field, the field's size and ground,
// which never change. Each is the answer that the request would get at that moment, given as the
// host side answers a request, so a player reads a turn's state without a crossing for each
// piece of it, and with the same answers; a player that asks nothing is carried nothing.
#pragma once

#include <array>
#include <cstdint>

#include "player_process/uBoundaryRequests.h"

class TPlayerHost;

// Enough for both lists of large armies and the field's ground; what does not fit is asked for
// as before. The block lies in the channel's memory, which the host makes as a file: it is kept
// small, so that the file fits under a small limit on files' sizes.
inline constexpr size_t MostCarried = 256;

// One answer, packed: the arguments are an index into a list or a cell of the field, and the
// answer a plain value (a point takes both) or, for Item, the entry's handle.
struct TCarriedAnswer {
  TMethod Method;
  std::array<uint8_t, 2> Arguments;
  THandle Object;
  std::array<int32_t, 2> Values;

  TRequest Request() const { return {Method, Object, {Arguments[0], Arguments[1], 0}, {}}; }
  TAnswer Answer() const {
    if (MethodShape(Method).Answers[0] == TValueKind::Object)
      return {{}, {THandle(Values[0]), 0, 0}};
    return {{Values[0], Values[1], 0}, {}};
  }
};

struct TCarriedAnswers {
  uint32_t Count;
  std::array<TCarriedAnswer, MostCarried> Answers;
};

static_assert(std::is_trivially_copyable_v<TCarriedAnswers>);

// A set of methods, a bit for each.
using TQueries = uint32_t;
constexpr TQueries QueryBit(TMethod Method) {
  return uint32_t(Method) < MethodCount ? TQueries(1) << uint32_t(Method) : 0;
}
static_assert(MethodCount <= 32);

// Fills Carried for a call that lent Lent (its own list, the enemies' list and the field, 0 for
// what it did not lend) with the answers to the queries of Asked, and with the field's size and
// ground when WithGround.
void CarryAnswers(TPlayerHost& Host, const std::array<THandle, 3>& Lent, TQueries Asked,
                  bool WithGround, TCarriedAnswers& Carried);
