// The call meter on this very process: a call that has used more processor time than its budget,
// on one thread or on several at once, is reported with the processor-time reason however little
// wall time passed, and one that has not used it is not.
#include <gtest/gtest.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

#include "player_process/uCallMeter.h"

namespace {

int64_t ProcessNanoseconds() {
  timespec Now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &Now);
  return int64_t(Now.tv_sec) * 1000000000 + Now.tv_nsec;
}

// Keeps Threads threads busy until the process has used Span more processor time than at Start.
void Burn(int Threads, int64_t Start, std::chrono::milliseconds Span) {
  const int64_t Until = Start + std::chrono::nanoseconds(Span).count();
  std::vector<std::thread> Burners;
  for (int I = 0; I < Threads; ++I)
    Burners.emplace_back([Until] {
      while (ProcessNanoseconds() < Until) {
      }
    });
  for (std::thread& Burner : Burners)
    Burner.join();
}

struct TBurnCase {
  const char* Name;
  int Threads;
};

class CallMeterBurn : public ::testing::TestWithParam<TBurnCase> {};

TEST_P(CallMeterBurn, MoreThanTheBudgetIsReported) {
  const TCallBudget Budget{std::chrono::milliseconds(20), std::chrono::seconds(600)};
  const TCallMeter Meter(TProcessorClock(getpid()), TEntry::Proceed2, Budget);
  const int64_t Start = ProcessNanoseconds();
  Burn(GetParam().Threads, Start, std::chrono::milliseconds(30));
  EXPECT_EQ(Meter.OverBudget(), "used more than 20 ms of processor time in Proceed2");
}

INSTANTIATE_TEST_SUITE_P(Threads, CallMeterBurn,
                         ::testing::Values(TBurnCase{"One", 1}, TBurnCase{"Four", 4}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(CallMeter, LessThanTheBudgetIsNotReported) {
  const TCallBudget Budget{std::chrono::seconds(1000), std::chrono::seconds(6000)};
  const TCallMeter Meter(TProcessorClock(getpid()), TEntry::Proceed2, Budget);
  Burn(1, ProcessNanoseconds(), std::chrono::milliseconds(5));
  EXPECT_EQ(Meter.OverBudget(), std::nullopt);
}

TEST(CallMeter, AProcessNotKnownIsNeverOverItsBudget) {
  const TCallBudget Budget{std::chrono::milliseconds(1), std::chrono::seconds(600)};
  const TCallMeter Meter(TProcessorClock(), TEntry::Proceed2, Budget);
  Burn(1, ProcessNanoseconds(), std::chrono::milliseconds(5));
  EXPECT_EQ(Meter.OverBudget(), std::nullopt);
}

}  // namespace
