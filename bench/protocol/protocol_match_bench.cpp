// A whole match, tactician against rusher with the default armies, played by arena-run twice
// side by side: once with the C++ rusher (a library in a player process) and once with the
// Python rusher (a protocol player), the kit's bytecode compiled ahead as pip leaves it. The
// counters give both times and their ratio.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

double SecondsOfMatch(const std::vector<std::string>& Arguments) {
  std::vector<char*> Argv;
  std::vector<std::string> Own = Arguments;
  for (std::string& Argument : Own)
    Argv.push_back(Argument.data());
  Argv.push_back(nullptr);
  const auto Start = std::chrono::steady_clock::now();
  const pid_t Child = fork();
  if (Child == 0) {
    // The result line is not what is measured.
    [[maybe_unused]] FILE* Null = freopen("/dev/null", "w", stdout);
    execv(Argv[0], Argv.data());
    _exit(127);
  }
  int Status = 0;
  waitpid(Child, &Status, 0);
  if (!WIFEXITED(Status) || WEXITSTATUS(Status) != 0) return -1;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
}

void WholeMatchPythonAgainstLibraryRusher(benchmark::State& State) {
  setenv("PYTHONPATH", ARENA_COMPILED_KIT, 1);
  const std::string Tactician = std::string(ARENA_PLAYERS_DIR) + "/tactician.dll";
  const std::vector<std::string> Library = {ARENA_RUN, Tactician,
                                            std::string(ARENA_PLAYERS_DIR) + "/rusher.dll"};
  // -S: the kit comes by PYTHONPATH and the rusher imports nothing else that is not the
  // standard library's, so the interpreter need not run site, which costs a start more than the
  // whole kit where site-packages' start-up files import much.
  const std::vector<std::string> Python = {
      ARENA_RUN, Tactician,
      "cmd:" + std::string(ARENA_PYTHON) + " -S " + ARENA_PYTHON_KIT + "/examples/rusher.py"};
  double LibrarySeconds = 0, PythonSeconds = 0;
  for (auto _ : State) {
    const double OfLibrary = SecondsOfMatch(Library), OfPython = SecondsOfMatch(Python);
    if (OfLibrary < 0 || OfPython < 0) {
      State.SkipWithError("arena-run failed");
      return;
    }
    LibrarySeconds += OfLibrary;
    PythonSeconds += OfPython;
  }
  const double Matches = double(State.iterations());
  State.counters["library_ms"] = 1000 * LibrarySeconds / Matches;
  State.counters["python_ms"] = 1000 * PythonSeconds / Matches;
  State.counters["python_over_library"] = PythonSeconds / LibrarySeconds;
}

BENCHMARK(WholeMatchPythonAgainstLibraryRusher)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
