#include "player_process/uCallMeter.h"

#include <time.h>

#include <algorithm>

#include "player_process/uFaultReasons.h"

std::chrono::milliseconds DefaultCeiling(std::chrono::milliseconds Budget) {
  return std::max<std::chrono::milliseconds>(Budget * 10, std::chrono::seconds(10));
}

TCallMeter::TCallMeter(TEntry Entry, TCallBudget Budget)
    : FEntry(Entry), FBudget(Budget), FDeadline(TClock::now() + Budget.Ceiling) {}

TCallMeter::TCallMeter(pid_t Player, TEntry Entry, TCallBudget Budget) : TCallMeter(Entry, Budget) {
  MeasureWhole(Player);
  FStart = Used().value_or(0);
}

void TCallMeter::MeasureWhole(pid_t Player) {
  FMeasurable = clock_getcpuclockid(Player, &FClock) == 0;
  FStart = 0;
}

std::optional<int64_t> TCallMeter::Used() const {
  timespec Now{};
  if (!FMeasurable || clock_gettime(FClock, &Now) != 0) return std::nullopt;
  return int64_t(Now.tv_sec) * 1000000000 + Now.tv_nsec;
}

TFaultReason TCallMeter::OverBudget() const {
  const std::optional<int64_t> Now = Used();
  if (!Now || *Now - FStart <= std::chrono::nanoseconds(FBudget.Processor).count()) return {};
  return OverProcessorTimeReason(FBudget.Processor.count(), FEntry);
}

std::string TCallMeter::Silent() const {
  return SilentReason(FBudget.Ceiling.count());
}
