// Export speed: a whole tactician-rusher match rendered offscreen by the engine and encoded, as
// seconds of replay per second of wall time, on the calling thread alone.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include "display/uGraphics.h"
#include "replay/uReplayExport.h"

namespace {

const TReplay& Match() {
  static const TReplay Replay = [] {
    const auto File = std::filesystem::temp_directory_path() /
                      ("arena-bench-" + std::to_string(getpid()) + ".jsonl");
    const std::string Command = std::string("'") + ARENA_RUN + "' --log '" + File.string() + "' '" +
                                ARENA_PLAYERS_DIR + "/tactician.dll' '" + ARENA_PLAYERS_DIR +
                                "/rusher.dll' > /dev/null";
    if (std::system(Command.c_str()) != 0) std::abort();
    TReplay Read = ReadReplayFile(File);
    std::filesystem::remove(File);
    return Read;
  }();
  return Replay;
}

void Export(benchmark::State& State, const char* Extension) {
  const TReplay& Replay = Match();
  const auto Output = std::filesystem::temp_directory_path() /
                      ("arena-bench-" + std::to_string(getpid()) + Extension);
  double ReplaySeconds = 0, WallSeconds = 0, CpuSeconds = 0;
  for (auto _ : State) {
    const auto Start = std::chrono::steady_clock::now();
    const std::clock_t CpuStart = std::clock();
    const TExportSummary Summary = ExportAnimation(Replay, {Output, 1, 25, {}, {}, {}});
    CpuSeconds += double(std::clock() - CpuStart) / CLOCKS_PER_SEC;
    WallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
    ReplaySeconds += double(Summary.FramesRendered) / 25;
    State.counters["frames"] = double(Summary.FramesRendered);
    State.counters["bytes"] = double(std::filesystem::file_size(Output));
  }
  // Per second of wall time, and per second of the one core's own time, which a busy machine
  // lowers less.
  State.counters["replay_s_per_s"] = ReplaySeconds / WallSeconds;
  State.counters["replay_s_per_cpu_s"] = ReplaySeconds / CpuSeconds;
  std::filesystem::remove(Output);
}

void BM_ExportWebp(benchmark::State& State) {
  Export(State, ".webp");
}
void BM_ExportGif(benchmark::State& State) {
  Export(State, ".gif");
}

BENCHMARK(BM_ExportWebp)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_ExportGif)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // The pictures are found from the program's folder, as arena-replay finds them.
  if (chdir(ARENA_BIN_DIR) != 0) return 1;
  TGameGraphics::SetEngineLibraryPath(ARENA_ENGINE_PATH);
  TGameGraphics::Initialize(0, 640, 640, nullptr);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  TGameGraphics::Finalize();
  return 0;
}
