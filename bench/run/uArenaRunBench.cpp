// Whole arena-run matches, each from the program's start to its end, sandboxed (every player in
// a process of its own) beside --in-process, in turn, so that the machine's load falls on both
// alike: tactician against rusher with the default armies, free and with both runs pinned to one
// CPU (taskset), and two idle armies of eight over 1000 rounds, free and pinned. Medians of wall
// time and of the processor time of arena-run and all its processes; the goals are ratios of the
// wall times. Then, from one traced match each, the requests that cross from the players'
// processes.
#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/uProcessStart.h"
#include "bench/support/uLoadAverage.h"

namespace {

using TClock = std::chrono::steady_clock;

struct TRun {
  double WallMs;
  double CpuMs;  // arena-run's and every process of its own, players included
};

std::string Player(const char* Name) {
  return std::string(ARENA_PLAYERS_DIR) + "/" + Name + ".dll";
}

constexpr int Unpinned = -1;

// One arena-run, its report thrown away; Pin names a CPU for taskset, or is Unpinned.
TRun RunOnce(const std::vector<std::string>& Arguments, int Pin) {
  std::vector<std::string> Argv = {ARENA_RUN};
  if (Pin != Unpinned) Argv = {"/usr/bin/taskset", "-c", std::to_string(Pin), ARENA_RUN};
  Argv.insert(Argv.end(), Arguments.begin(), Arguments.end());
  TProcessStart Start(Argv.front(), Argv);
  const int Null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  Start.Descriptors = {{Null, STDOUT_FILENO}, {Null, STDERR_FILENO}};
  const auto Begin = TClock::now();
  const TStartedProcess Started = StartProcess(Start);
  close(Null);
  if (Started.Pid < 0) throw std::runtime_error("cannot start " + Argv.front());
  int Status = 0;
  rusage Usage{};
  while (wait4(Started.Pid, &Status, 0, &Usage) < 0)
    if (errno != EINTR) throw std::runtime_error("cannot wait for arena-run");
  const double Wall = std::chrono::duration<double, std::milli>(TClock::now() - Begin).count();
  if (!WIFEXITED(Status) || WEXITSTATUS(Status) != 0)
    throw std::runtime_error("arena-run failed: " + Argv.back());
  const auto Ms = [](timeval T) { return 1e3 * double(T.tv_sec) + 1e-3 * double(T.tv_usec); };
  return {Wall, Ms(Usage.ru_utime) + Ms(Usage.ru_stime)};
}

double Median(std::vector<double> Values) {
  std::sort(Values.begin(), Values.end());
  return Values[Values.size() / 2];
}

struct TCase {
  const char* Name;
  std::vector<std::string> Arguments;
  bool Pinned;
  int Pairs;
  double Goal;  // the most the sandboxed run may cost, as a multiple; 0: no goal
};

// The first CPU this process may run on.
int FirstAllowedCpu() {
  cpu_set_t Allowed;
  CPU_ZERO(&Allowed);
  sched_getaffinity(0, sizeof Allowed, &Allowed);
  for (int Cpu = 0; Cpu < CPU_SETSIZE; ++Cpu)
    if (CPU_ISSET(Cpu, &Allowed)) return Cpu;
  return 0;
}

void Measure(const TCase& Case) {
  std::vector<std::string> InProcess = {"--in-process"};
  InProcess.insert(InProcess.end(), Case.Arguments.begin(), Case.Arguments.end());
  const int Pin = Case.Pinned ? FirstAllowedCpu() : Unpinned;
  std::vector<double> HereWall, HereCpu, ThereWall, ThereCpu;
  RunOnce(Case.Arguments, Pin);  // the files and the players' libraries in the cache
  for (int Pair = 0; Pair < Case.Pairs; ++Pair) {
    const TRun Here = RunOnce(InProcess, Pin), There = RunOnce(Case.Arguments, Pin);
    HereWall.push_back(Here.WallMs);
    HereCpu.push_back(Here.CpuMs);
    ThereWall.push_back(There.WallMs);
    ThereCpu.push_back(There.CpuMs);
  }
  const double Ratio = Median(ThereWall) / Median(HereWall);
  std::string Verdict = "-";
  if (Case.Goal > 0) {
    char Text[48];
    std::snprintf(Text, sizeof Text, "at most %.0fx: %s", Case.Goal,
                  Ratio <= Case.Goal ? "met" : "NOT met");
    Verdict = Text;
  }
  std::printf("%-34s %9.1f %8.1f %9.1f %8.1f %7.2fx  %s\n", Case.Name, Median(HereWall),
              Median(HereCpu), Median(ThereWall), Median(ThereCpu), Ratio, Verdict.c_str());
}

// The requests that crossed in one sandboxed match: the lines of its trace.
long CrossingRequests(const std::vector<std::string>& Arguments) {
  const std::filesystem::path Trace = std::filesystem::temp_directory_path() /
                                      ("arena-run-bench-" + std::to_string(getpid()) + ".jsonl");
  std::vector<std::string> Traced = {"--trace", Trace.string()};
  Traced.insert(Traced.end(), Arguments.begin(), Arguments.end());
  RunOnce(Traced, Unpinned);
  std::ifstream In(Trace);
  long Lines = 0;
  for (std::string Line; std::getline(In, Line);)
    ++Lines;
  std::filesystem::remove(Trace);
  return Lines;
}

}  // namespace

int main() {
  const std::vector<std::string> Battle = {Player("tactician"), Player("rusher")};
  const std::vector<std::string> Idle = {"--team1", "4,2,2",        "--team2",
                                         "4,2,2",   Player("idle"), Player("idle")};
  std::printf(
      "arena_run_bench: whole arena-run matches, sandboxed beside --in-process, in turn; "
      "medians (%ld CPUs, load average %s at the start)\n",
      sysconf(_SC_NPROCESSORS_ONLN), LoadAverage().c_str());
  std::printf("%-34s %18s %18s %8s  %s\n", "", "in process", "sandboxed", "", "");
  std::printf("%-34s %9s %8s %9s %8s %8s  %s\n", "match", "wall ms", "cpu ms", "wall ms", "cpu ms",
              "ratio", "goal (wall)");
  const TCase Cases[] = {
      {"tactician-rusher, free", Battle, false, 31, 2},
      {"tactician-rusher, pinned to 1 CPU", Battle, true, 31, 3},
      {"idle 8 against 8, 1000 rounds", Idle, false, 11, 0},
      {"idle 8 against 8, pinned to 1 CPU", Idle, true, 11, 0},
  };
  for (const TCase& Case : Cases)
    Measure(Case);
  std::printf("requests crossing in a match: tactician-rusher %ld, idle 8 against 8 %ld\n",
              CrossingRequests(Battle), CrossingRequests(Idle));
  std::printf("load average at the end: %s\n", LoadAverage().c_str());
  return 0;
}
