// One match of two idle players, in process through the real loader and driver and without the
// pause, for the instruction count of the rules (run under callgrind by rules_cost). With
// "floor" it only calls the idle player's turn entry as often as such a match would: the cost of
// the players alone, below which the rules cannot go. Where the processor's counters can be
// read (perf_event_open), it also prints the instructions the match took, as the hardware counts
// them, on a line of its own.
#include <linux/perf_event.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "maps/uStandardMap.h"
#include "match/uLoader.h"
#include "match/uMatchDriver.h"
#include "model/uWarField.h"
#include "rules/uUnitManager.h"

namespace {

// Kept out of line so that callgrind can count exactly this call.
[[gnu::noinline]] void CallTurnsOnly(const TDLLInfo& Idle) {
  for (int32_t Turn = 0; Turn < 2 * RoundLimit; ++Turn)
    Idle.Proceed(nullptr, nullptr, nullptr);
}

// The instructions this thread executes in user space between Start and Stop; nothing where the
// machine has no such counter or does not let us read it.
class TInstructionCounter {
 public:
  TInstructionCounter() {
    perf_event_attr Attr{};
    Attr.size = sizeof Attr;
    Attr.type = PERF_TYPE_HARDWARE;
    Attr.config = PERF_COUNT_HW_INSTRUCTIONS;
    Attr.disabled = 1;
    Attr.exclude_kernel = 1;
    Attr.exclude_hv = 1;
    FFd = int(syscall(SYS_perf_event_open, &Attr, 0, -1, -1, 0));
  }
  ~TInstructionCounter() {
    if (FFd >= 0) close(FFd);
  }
  void Start() {
    if (FFd < 0) return;
    ioctl(FFd, PERF_EVENT_IOC_RESET, 0);
    ioctl(FFd, PERF_EVENT_IOC_ENABLE, 0);
  }
  void Stop() {
    if (FFd >= 0) ioctl(FFd, PERF_EVENT_IOC_DISABLE, 0);
  }
  void Print() const {
    long long Count = 0;
    if (FFd >= 0 && read(FFd, &Count, sizeof Count) == sizeof Count)
      std::printf("instructions %lld\n", Count);
  }

 private:
  int FFd;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: match_cost_probe IDLE.dll SOLDIERS,TANKS,ARTILLERY|floor\n");
    return 2;
  }
  std::vector<TDLLInfo> Table;
  LoadDllFiles(Table, {argv[1], argv[1]}, {});
  if (Table.size() != 2) return 1;
  if (std::strcmp(argv[2], "floor") == 0) {
    CallTurnsOnly(Table[0]);
    return 0;
  }
  auto* Field = new TWarField(8, 8);
  LayStandardMap(*Field);
  auto* Manager = new TUnitManager(Field);
  TArmyCounts Counts;
  std::string Army = argv[2];
  for (size_t Box = 0; Box < 3; ++Box) {
    const size_t Comma = Army.find(',');
    Counts[Box] = Counts[Box + 3] = Army.substr(0, Comma);
    Army = Comma == std::string::npos ? "" : Army.substr(Comma + 1);
  }
  TMatchHooks Hooks;
  Hooks.Pause = nullptr;
  TInstructionCounter Counter;
  Counter.Start();
  const TMatchResult Result = PlayMatch(*Manager, Counts, Table, Hooks);
  Counter.Stop();
  std::printf("rounds %d\n", Result.Rounds);
  Counter.Print();
  return 0;
}
