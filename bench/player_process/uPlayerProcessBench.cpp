// Players in processes of their own, measured side by side with the same work in process:
// - RoundTrip: one call from the player to the host and back, through the real stand-ins,
//   channel and host side; the median and 99th percentile of the time between two requests the
//   host sees while the player does nothing but call (AddRef and Release of a unit).
// - Whole matches, each from the start of the players' processes to their end: tactician
//   against rusher with the default armies, and idle against idle with eight soldiers a side over
//   1000 rounds; in process and through the helper. HelperOverInProcess is the ratio of the two.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "match/uHostExports.h"
#include "match/uLoader.h"
#include "match/uMatchDriver.h"
#include "match/uProcessPlayers.h"
#include "model/uWarField.h"
#include "rules/uUnitManager.h"

namespace {

using TClock = std::chrono::steady_clock;

TProcessOptions Options() {
  TProcessOptions Options;
  Options.Helper = ARENA_PLAYER_PROGRAM;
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

void BM_RoundTrip(benchmark::State& State) {
  TUnitManager* Manager = FreshArena();
  Manager->AddUnit(utSoldier, TPoint{0, 0}, 1);
  std::vector<TClock::time_point> Seen;
  Seen.reserve(1 << 20);
  TProcessOptions Process = Options();
  Process.Observe = [&](int32_t) {
    return [&](const TRequest&, const TAnswer&) { Seen.push_back(TClock::now()); };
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
BENCHMARK(BM_RoundTrip)->Unit(benchmark::kMillisecond)->Iterations(20);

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

double PlayThroughHelper(const TMatchCase& Case) {
  TMatchHooks Hooks;
  Hooks.Pause = nullptr;
  TUnitManager* Manager = FreshArena();
  const auto Start = TClock::now();
  PlaySeats(
      *Manager, Case.Counts,
      [&] {
        return LoadProcessSeats(Options(), {}, {Sample(Case.Team1), Sample(Case.Team2)}, {});
      },
      Hooks);
  return std::chrono::duration<double>(TClock::now() - Start).count();
}

// Both ways in turn, so that the machine's load falls on both alike.
void BM_Match(benchmark::State& State, const std::string& Name) {
  const TMatchCase& Case = MatchCases.at(Name);
  double InProcess = 0, Helper = 0;
  for (auto _ : State) {
    const double Here = PlayInProcess(Case), There = PlayThroughHelper(Case);
    State.SetIterationTime(There);
    InProcess += Here;
    Helper += There;
  }
  State.counters["InProcessMilliseconds"] = 1000 * InProcess / double(State.iterations());
  State.counters["HelperMilliseconds"] = 1000 * Helper / double(State.iterations());
  State.counters["HelperOverInProcess"] = Helper / InProcess;
}
BENCHMARK_CAPTURE(BM_Match, TacticianAgainstRusher, std::string("TacticianAgainstRusher"))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK_CAPTURE(BM_Match, IdleEightSoldiers, std::string("IdleEightSoldiers"))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
