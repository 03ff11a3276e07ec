// Matches a second of arena-tournament on the symmetric army set of the three sample players,
// sandboxed (each player in a process of its own, the default) beside --in-process, at -j 1,
// -j 8 and one worker a core, side by side in one run: each pair of runs follows the other, so
// that the machine's load falls on both alike. The goal: sandboxed tournaments keep at least 70%
// of the in-process throughput. The speed-up of the sandboxed ones over -j 1 says how close the
// workers come to linear scaling.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/uLoadAverage.h"
#include "tournament/uArmies.h"
#include "tournament/uChildProcess.h"

namespace {

// Every army of the set, for each of the three pairings of the samples, on both sides.
const int SymmetricMatches = int(SymmetricArmies().size()) * 3 * 2;
constexpr int Repeats = 3;
constexpr double Goal = 0.70;

// One whole tournament into a fresh database, in seconds.
double Seconds(unsigned Jobs, bool InProcess, const std::filesystem::path& Folder) {
  const std::filesystem::path Db = Folder / ("bench-" + std::to_string(Jobs) + ".sqlite");
  for (const char* Suffix : {"", "-wal", "-shm"})
    std::filesystem::remove(Db.string() + Suffix);
  std::vector<std::string> Argv = {ARENA_TOURNAMENT, "--quiet",   "--db", Db.string(),
                                   "--armies",       "symmetric", "-j",   std::to_string(Jobs)};
  if (InProcess) Argv.push_back("--in-process");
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
  return Elapsed;
}

struct TRates {
  double InProcess, Sandboxed;  // matches a second, the best of the runs
};

TRates Rates(unsigned Jobs, const std::filesystem::path& Folder) {
  double InProcess = 1e9, Sandboxed = 1e9;
  for (int Repeat = 0; Repeat < Repeats; ++Repeat) {
    InProcess = std::min(InProcess, Seconds(Jobs, true, Folder));
    Sandboxed = std::min(Sandboxed, Seconds(Jobs, false, Folder));
  }
  return {SymmetricMatches / InProcess, SymmetricMatches / Sandboxed};
}

}  // namespace

int main() {
  const std::filesystem::path Folder = std::filesystem::temp_directory_path() /
                                       ("arena-tournament-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(Folder);
  const unsigned Cores = std::max(std::thread::hardware_concurrency(), 1u);
  std::vector<unsigned> Jobs = {1, 8, Cores};
  std::sort(Jobs.begin(), Jobs.end());
  Jobs.erase(std::unique(Jobs.begin(), Jobs.end()), Jobs.end());
  std::printf(
      "tournament, symmetric set of the three samples (%d matches), best of %d runs "
      "(%u cores, load average %s at the start)\n",
      SymmetricMatches, Repeats, Cores, LoadAverage().c_str());
  std::printf("  %-6s %12s %12s %10s  %s\n", "", "in process", "sandboxed", "sandboxed",
              "goal: at least 70%");
  std::printf("  %-6s %12s %12s %10s\n", "", "matches/s", "matches/s", "/ in proc");
  double SandboxedAlone = 0;
  for (const unsigned J : Jobs) {
    const TRates Rate = Rates(J, Folder);
    if (J == 1) SandboxedAlone = Rate.Sandboxed;
    const double Share = Rate.Sandboxed / Rate.InProcess;
    std::printf("  -j %-3u %12.1f %12.1f %9.0f%%  %s\n", J, Rate.InProcess, Rate.Sandboxed,
                100 * Share, Share >= Goal ? "met" : "NOT met");
    if (J > 1 && SandboxedAlone > 0)
      std::printf("         sandboxed speed-up over -j 1: %.2f of %u, %.0f%% of linear scaling\n",
                  Rate.Sandboxed / SandboxedAlone, J, 100 * Rate.Sandboxed / SandboxedAlone / J);
  }
  std::filesystem::remove_all(Folder);
  std::printf("  load average at the end: %s\n", LoadAverage().c_str());
  return 0;
}
