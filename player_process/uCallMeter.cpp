/*
 * Meters the processor time a player's process spends on one call against a budget, and words the
 * reasons for an excess or a long silence. The baseline is either the clock's reading at the start
 * of the call or, after MeasureWhole, zero, so that the whole life of the process counts.
 */
#include "player_process/uCallMeter.h"

#include <time.h>
#include <unistd.h>

#include <algorithm>

#include "player_process/uFaultReasons.h"

std::chrono::milliseconds DefaultCeiling(std::chrono::milliseconds Budget) {
  // A budget of 500 ms gives 10 s, one of 2000 ms gives 20 s.
  return std::max<std::chrono::milliseconds>(Budget * 10, std::chrono::seconds(10));
}

TProcessorClock::TProcessorClock(pid_t Process) {
  FMeasurable = clock_getcpuclockid(Process, &FClock) == 0;
}

std::optional<int64_t> TProcessorClock::Used() const {
  timespec Now{};
  if (!FMeasurable || clock_gettime(FClock, &Now) != 0) return std::nullopt;
  return int64_t(Now.tv_sec) * 1000000000 + Now.tv_nsec;
}

TCallMeter::TCallMeter(TEntry Entry, TCallBudget Budget)
    : FEntry(Entry), FBudget(Budget), FBegun(TClock::now()), FDeadline(FBegun + Budget.Ceiling) {}

TCallMeter::TCallMeter(const TProcessorClock& Player, TEntry Entry, TCallBudget Budget)
    : TCallMeter(Entry, Budget) {
  FPlayer = Player;
  FStart = FPlayer.Used().value_or(0);
  FFromBegun = true;
}

void TCallMeter::MeasureWhole(const TProcessorClock& Player) {
  FPlayer = Player;
  FStart = 0;
  // The process may have used time before FBegun, so elapsed wall time no longer bounds its use
  // and SurelyWithin must not skip the reading.
  FFromBegun = false;
}

bool TCallMeter::SurelyWithin() const {
  // The configured CPUs, not those online now: one brought online later counts too. Half the
  // budget, so that the kernel's per-CPU clocks may drift from this one without a doubt.
  static const int64_t Processors = std::max<int64_t>(1, sysconf(_SC_NPROCESSORS_CONF));
  const auto Passed = std::chrono::duration_cast<std::chrono::nanoseconds>(TClock::now() - FBegun);
  // With 4 processors and a 1000 ms budget, the clock is left unread for the first 125 ms.
  return FFromBegun &&
         Passed.count() * Processors * 2 <= std::chrono::nanoseconds(FBudget.Processor).count();
}

TFaultReason TCallMeter::OverBudget() const {
  if (SurelyWithin()) return {};
  const std::optional<int64_t> Now = FPlayer.Used();
  // Using exactly the budget is still within it.
  if (!Now || *Now - FStart <= std::chrono::nanoseconds(FBudget.Processor).count()) return {};
  return OverProcessorTimeReason(FBudget.Processor.count(), FEntry);
}

std::string TCallMeter::Silent() const {
  return SilentReason(FBudget.Ceiling.count());
}
