// What one call of a player may use, and the meter that tells when it has used more. A budget
// counts the processor time of the player's own process, all its threads: never the host's time
// answering its requests, never time spent waiting for a processor on a busy machine, so that a
// verdict does not depend on how loaded the machine is. A player that sleeps or blocks uses no
// processor time; a wall-clock ceiling, far above the budget, catches it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "player_process/uPlayerSeat.h"

struct TCallBudget {
  std::chrono::milliseconds Processor;  // processor time of the player's process
  std::chrono::milliseconds Ceiling;    // wall time, for a player that sleeps or blocks
};

// The ceiling for a budget when none is set: ten times the budget, at least 10 s.
std::chrono::milliseconds DefaultCeiling(std::chrono::milliseconds Budget);

// The processor time of one process, all its threads, from outside it.
class TProcessorClock {
 public:
  // Measures nothing, as for a process not known yet.
  TProcessorClock() = default;
  explicit TProcessorClock(pid_t Process);

  // The processor time the process has used so far, in nanoseconds; nothing once it is gone.
  std::optional<int64_t> Used() const;

 private:
  clockid_t FClock{};
  bool FMeasurable = false;
};

class TCallMeter {
 public:
  using TClock = std::chrono::steady_clock;

  // Starts metering a call of Entry in the process that Player measures now.
  TCallMeter(const TProcessorClock& Player, TEntry Entry, TCallBudget Budget);
  // Starts the wall-clock ceiling of a call of Entry now, before its process is known.
  TCallMeter(TEntry Entry, TCallBudget Budget);

  // Counts from now on all the processor time that the process Player has ever used: for a
  // process whose every instruction so far was spent on this call (loading its player).
  void MeasureWhole(const TProcessorClock& Player);

  // When the wall-clock ceiling is reached.
  TClock::time_point Deadline() const { return FDeadline; }
  // "used more than 1000 ms of processor time in Proceed2" once the call has used more than its
  // budget; nothing before, and nothing when the process can no longer be measured (it ended).
  TFaultReason OverBudget() const;
  // "did not answer for 10000 ms".
  std::string Silent() const;

 private:
  // Whether so little wall time has passed since the call began that no process could have
  // used its budget in it, on every CPU of the machine at once: then the clock need not be read.
  bool SurelyWithin() const;

  TEntry FEntry;
  TCallBudget FBudget;
  TProcessorClock FPlayer;
  int64_t FStart = 0;
  TClock::time_point FBegun;  // before FStart was read
  bool FFromBegun = false;    // FStart was read at FBegun, not at the process's start
  TClock::time_point FDeadline;
};
