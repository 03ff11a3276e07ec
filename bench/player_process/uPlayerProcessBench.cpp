// Players in processes of their own, measured side by side with the same work in process:
// - RoundTrip: one call from the player to the host and back, through the real stand-ins,
//   channel and host side; the median and 99th percentile of the time between two requests the
//   host sees while the player does nothing but call (AddRef and Release of a unit); free, and
//   with the benchmark and the player's process on one CPU.
// - IdleTurns: the turns of two idle players already loaded, each in a process of its own: what
//   a call costs when it crosses without a single request; free and on one CPU.
// - Whole matches, each from the start of the players' processes to their end: tactician
//   against rusher with the default armies, and idle against idle with eight soldiers a side over
//   1000 rounds; in process and through the helper. HelperOverInProcess is the ratio of the two,
//   Requests the calls that crossed from the players' processes. The Pinned cases play both
//   ways with the benchmark and every player's process on one CPU, as `taskset -c 0` would.
#include <benchmark/benchmark.h>
#include <sched.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "maps/uStandardMap.h"
#include "match/uHostExports.h"
#include "match/uLoader.h"
#include "match/uMatchDriver.h"
#include "match/uProcessPlayers.h"
#include "model/uWarField.h"
#include "player_process/uWarmProcess.h"
#include "rules/uUnitManager.h"

namespace {

using TClock = std::chrono::steady_clock;

// Warm: the warm process to start the players' processes; none: the program's own.
TProcessOptions Options(TWarmProcess* Warm = nullptr) {
  TProcessOptions Options;
  Options.Helper = ARENA_PLAYER_PROGRAM;
  Options.Warm = Warm;
  return Options;
}

std::filesystem::path Sample(const std::string& Name) {
  return std::filesystem::path(ARENA_PLAYERS_DIR) / (Name + ".dll");
}

TUnitManager* FreshArena() {
  // Field and manager pin themselves, as in the program; each match needs fresh ones.
  auto* Field = new TWarField(8, 8);
  LayStandardMap(*Field);
  return new TUnitManager(Field);
}

// Keeps the process, and the processes it starts, on the first CPU it may use while it lives.
// The players' processes are made by a warm process of its own, started there: the program's own
// warm process, started before, may run on every CPU, and so would every process it makes.
class TPinned {
 public:
  TPinned() {
    sched_getaffinity(0, sizeof FBefore, &FBefore);
    cpu_set_t One;
    CPU_ZERO(&One);
    for (int Cpu = 0; Cpu < CPU_SETSIZE; ++Cpu)
      if (CPU_ISSET(Cpu, &FBefore)) {
        CPU_SET(Cpu, &One);
        break;
      }
    sched_setaffinity(0, sizeof One, &One);
    FWarm.emplace(ARENA_PLAYER_PROGRAM);
  }
  ~TPinned() {
    FWarm.reset();
    sched_setaffinity(0, sizeof FBefore, &FBefore);
  }

  TWarmProcess* Warm() { return &*FWarm; }

 private:
  cpu_set_t FBefore;
  std::optional<TWarmProcess> FWarm;
};

// The options for players' processes, pinned to one CPU when Pin holds.
TProcessOptions Options(std::optional<TPinned>& Pin) {
  return Options(Pin ? Pin->Warm() : nullptr);
}

void BM_RoundTrip(benchmark::State& State, bool Pinned) {
  std::optional<TPinned> Pin;
  if (Pinned) Pin.emplace();
  TUnitManager* Manager = FreshArena();
  Manager->AddUnit(utSoldier, TPoint{0, 0}, 1);
  std::vector<TClock::time_point> Seen;
  Seen.reserve(1 << 20);
  TProcessOptions Process = Options(Pin);
  Process.Watch = [&](TPlayerHost& Host, int32_t) {
    Host.SetObserver([&](const TRequest&, const TAnswer&) { Seen.push_back(TClock::now()); });
  };
  TLaunch Launch =
      LaunchPlayer(Process, std::filesystem::path(ARENA_BENCH_PLAYERS_DIR) / "bp_caller.dll", 1);
  if (!Launch.Seat) throw std::runtime_error("cannot start the benchmark player");
  SetMatchUnitManager(Manager);
  Manager->SetTeamTurn(1);
  std::vector<double> Gaps;
  for (auto _ : State) {
    Seen.clear();
    const TFaultReason Fault = Launch.Seat->Proceed(
        &Manager->GetTeamUnitsList(1), &Manager->GetVisibleUnitsList(1), Manager->WarField());
    if (Fault) throw std::runtime_error(*Fault);
    for (size_t I = 1; I < Seen.size(); ++I)
      Gaps.push_back(std::chrono::duration<double, std::micro>(Seen[I] - Seen[I - 1]).count());
  }
  std::sort(Gaps.begin(), Gaps.end());
  State.counters["MedianMicroseconds"] = Gaps[Gaps.size() / 2];
  State.counters["P99Microseconds"] = Gaps[Gaps.size() * 99 / 100];
  State.counters["Calls"] = double(Gaps.size());
}
BENCHMARK_CAPTURE(BM_RoundTrip, Free, false)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_CAPTURE(BM_RoundTrip, Pinned, true)->Unit(benchmark::kMillisecond)->Iterations(5);

// Two idle players' turns, as the match driver plays them once both are loaded: each turn wakes
// the next team's player ahead and calls the one whose turn it is. The median time of a turn over
// the iterations of 1000 rounds each, without the start and end of the processes.
void BM_IdleTurns(benchmark::State& State, bool Pinned) {
  std::optional<TPinned> Pin;
  if (Pinned) Pin.emplace();
  TUnitManager* Manager = FreshArena();
  Manager->AddUnit(utSoldier, TPoint{0, 0}, 1);
  Manager->AddUnit(utSoldier, TPoint{7, 7}, 2);
  std::array<TLaunch, 2> Seats = {LaunchPlayer(Options(Pin), Sample("idle"), 1),
                                  LaunchPlayer(Options(Pin), Sample("idle"), 2)};
  for (const TLaunch& Launch : Seats)
    if (!Launch.Seat) throw std::runtime_error("cannot start the idle player");
  SetMatchUnitManager(Manager);
  constexpr int Rounds = 1000;
  std::vector<double> Turns;
  for (auto _ : State) {
    const auto Start = TClock::now();
    for (int Round = 0; Round < Rounds; ++Round)
      for (size_t Seat = 0; Seat < Seats.size(); ++Seat) {
        const int32_t Team = int32_t(Seat) + 1;
        Manager->SetTeamTurn(Team);
        Seats[(Seat + 1) % Seats.size()].Seat->Anticipate();
        const TFaultReason Fault =
            Seats[Seat].Seat->Proceed(&Manager->GetTeamUnitsList(Team),
                                      &Manager->GetVisibleUnitsList(Team), Manager->WarField());
        if (Fault) throw std::runtime_error(*Fault);
      }
    Turns.push_back(std::chrono::duration<double, std::micro>(TClock::now() - Start).count() /
                    (Rounds * double(Seats.size())));
  }
  std::sort(Turns.begin(), Turns.end());
  State.counters["MedianMicrosecondsPerTurn"] = Turns[Turns.size() / 2];
}
BENCHMARK_CAPTURE(BM_IdleTurns, Free, false)->Unit(benchmark::kMillisecond)->Iterations(21);
BENCHMARK_CAPTURE(BM_IdleTurns, Pinned, true)->Unit(benchmark::kMillisecond)->Iterations(21);

struct TMatchCase {
  std::string Team1, Team2;
  TArmyCounts Counts;
};

const std::map<std::string, TMatchCase> MatchCases = {
    {"TacticianAgainstRusher", {"tactician", "rusher", {"4", "1", "2", "4", "1", "2"}}},
    {"IdleEightSoldiers", {"idle", "idle", {"8", "0", "0", "8", "0", "0"}}},
};

double PlayInProcess(const TMatchCase& Case) {
  std::vector<TDLLInfo> Rows;
  LoadDllFiles(Rows, {Sample(Case.Team1), Sample(Case.Team2)}, {});
  TMatchHooks Hooks;
  Hooks.Pause = nullptr;
  TUnitManager* Manager = FreshArena();
  const auto Start = TClock::now();
  PlayMatch(*Manager, Case.Counts, Rows, Hooks);
  return std::chrono::duration<double>(TClock::now() - Start).count();
}

double PlayThroughHelper(const TMatchCase& Case, TProcessOptions Process, int64_t& Requests) {
  TMatchHooks Hooks;
  Hooks.Pause = nullptr;
  TUnitManager* Manager = FreshArena();
  Process.Watch = [&Requests](TPlayerHost& Host, int32_t) {
    Host.SetObserver([&Requests](const TRequest&, const TAnswer&) { ++Requests; });
  };
  const auto Start = TClock::now();
  PlaySeats(
      *Manager, Case.Counts,
      [&] {
        return LoadProcessSeats(Process, {}, {Sample(Case.Team1), Sample(Case.Team2)}, {});
      },
      Hooks);
  return std::chrono::duration<double>(TClock::now() - Start).count();
}

// Both ways in turn, so that the machine's load falls on both alike.
void BM_Match(benchmark::State& State, const std::string& Name, bool Pinned) {
  const TMatchCase& Case = MatchCases.at(Name);
  std::optional<TPinned> Pin;
  if (Pinned) Pin.emplace();
  double InProcess = 0, Helper = 0;
  int64_t Requests = 0;
  for (auto _ : State) {
    const double Here = PlayInProcess(Case),
                 There = PlayThroughHelper(Case, Options(Pin), Requests);
    State.SetIterationTime(There);
    InProcess += Here;
    Helper += There;
  }
  State.counters["InProcessMilliseconds"] = 1000 * InProcess / double(State.iterations());
  State.counters["HelperMilliseconds"] = 1000 * Helper / double(State.iterations());
  State.counters["HelperOverInProcess"] = Helper / InProcess;
  State.counters["Requests"] = double(Requests) / double(State.iterations());
}
BENCHMARK_CAPTURE(BM_Match, TacticianAgainstRusher, std::string("TacticianAgainstRusher"), false)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK_CAPTURE(BM_Match, TacticianAgainstRusherPinned, std::string("TacticianAgainstRusher"),
                  true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK_CAPTURE(BM_Match, IdleEightSoldiers, std::string("IdleEightSoldiers"), false)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
