// Matches a second of arena-tournament on the symmetric army set of the three sample players,
// with one worker and with one a core (at most 8), side by side in one run: the ratio says how
// close the workers come to linear scaling.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tournament/uChildProcess.h"

namespace {

constexpr int SymmetricMatches = 294;  // 49 compositions, 3 pairings, both sides
constexpr int Repeats = 3;

// The fastest of a few runs, each into a fresh database, in seconds.
double Seconds(unsigned Jobs, const std::filesystem::path& Folder) {
  double Best = 1e9;
  for (int Repeat = 0; Repeat < Repeats; ++Repeat) {
    const std::filesystem::path Db = Folder / ("bench-" + std::to_string(Jobs) + ".sqlite");
    for (const char* Suffix : {"", "-wal", "-shm"})
      std::filesystem::remove(Db.string() + Suffix);
    std::vector<std::string> Argv = {ARENA_TOURNAMENT, "--quiet",   "--db", Db.string(),
                                     "--armies",       "symmetric", "-j",   std::to_string(Jobs)};
    for (const char* Player : {"idle", "rusher", "tactician"})
      Argv.push_back(std::string(ARENA_PLAYERS_DIR) + "/" + Player + ".dll");
    const auto Start = std::chrono::steady_clock::now();
    const TChildResult Run = RunChild(Argv);
    const double Elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
    if (Run.ExitStatus != 0) {
      std::fprintf(stderr, "arena-tournament failed: %s\n", Run.Err.c_str());
      std::exit(1);
    }
    Best = std::min(Best, Elapsed);
  }
  return Best;
}

}  // namespace

int main() {
  const std::filesystem::path Folder = std::filesystem::temp_directory_path() /
                                       ("arena-tournament-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(Folder);
  const unsigned Workers = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
  const double One = Seconds(1, Folder);
  const double Many = Seconds(Workers, Folder);
  std::filesystem::remove_all(Folder);
  const double RateOne = SymmetricMatches / One, RateMany = SymmetricMatches / Many;
  std::printf("tournament, symmetric set of the three samples (%d matches), best of %d runs\n",
              SymmetricMatches, Repeats);
  std::printf("  -j 1: %8.1f matches/s\n", RateOne);
  std::printf("  -j %u: %8.1f matches/s\n", Workers, RateMany);
  std::printf("  speed-up %.2f of %u, %.0f%% of linear scaling (goal: at least 70%%)\n",
              RateMany / RateOne, Workers, 100 * RateMany / RateOne / Workers);
  return 0;
}
