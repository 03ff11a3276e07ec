// Whole matches in process, through the real loader and driver, without the pause: two idle
// armies of eight that never meet (1000 rounds, each turn refreshing the view of sixteen units),
// and one tactician-rusher battle of the default armies. The counter LogBytes is the memory the
// action log's records take.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "maps/uStandardMap.h"
#include "match/uLoader.h"
#include "match/uMatchDriver.h"
#include "model/uWarField.h"
#include "rules/uUnitManager.h"

namespace {

TDLLInfo LoadPlayer(const std::string& Name) {
  std::vector<TDLLInfo> Table;
  LoadDllFiles(Table, {std::filesystem::path(ARENA_PLAYERS_DIR) / (Name + ".dll")}, {});
  if (Table.size() != 1) throw std::runtime_error("cannot load " + Name);
  return Table[0];
}

void PlayMatches(benchmark::State& State, const std::vector<TDLLInfo>& Rows,
                 const TArmyCounts& Counts) {
  TMatchHooks Hooks;
  Hooks.Pause = nullptr;
  int32_t Records = 0, Rounds = 0;
  for (auto _ : State) {
    // Field and manager pin themselves, as in the program; each match needs fresh ones.
    State.PauseTiming();
    auto* Field = new TWarField(8, 8);
    LayStandardMap(*Field);
    auto* Manager = new TUnitManager(Field);
    State.ResumeTiming();
    Rounds = PlayMatch(*Manager, Counts, Rows, Hooks).Rounds;
    Records = Manager->ActionsList().Count();
  }
  State.counters["Rounds"] = Rounds;
  State.counters["Records"] = Records;
  State.counters["LogBytes"] = double(Records) * double(sizeof(TAction));
}

void BM_IdleMatchOfEightAgainstEight(benchmark::State& State) {
  const TDLLInfo Idle = LoadPlayer("idle");
  PlayMatches(State, {Idle, Idle}, {"4", "2", "2", "4", "2", "2"});
}
BENCHMARK(BM_IdleMatchOfEightAgainstEight)->Unit(benchmark::kMillisecond);

void BM_TacticianAgainstRusher(benchmark::State& State) {
  PlayMatches(State, {LoadPlayer("tactician"), LoadPlayer("rusher")},
              {"4", "1", "2", "4", "1", "2"});
}
BENCHMARK(BM_TacticianAgainstRusher)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
