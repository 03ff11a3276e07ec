// arena-run: plays one match of the arena without a window and reports it as JSON. Run with
// --help for the command line and the exit statuses.
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "host/uLoader.h"
#include "host/uMatchDriver.h"
#include "host/uRunOptions.h"
#include "host/uRunReport.h"
#include "host/uVersion.h"
#include "maps/uMapFile.h"
#include "model/uWarField.h"
#include "rules/uUnitManager.h"

namespace {

constexpr int ExitPlayed = 0;
constexpr int ExitPlayerError = 1;
constexpr int ExitUsage = 2;
constexpr int ExitOutdated = 3;

int Usage(const std::string& Problem) {
  std::cerr << "arena-run: " << Problem << "\nTry 'arena-run --help'.\n";
  return ExitUsage;
}

// The window's end request is deferred to the end of the match; here it becomes the status.
struct TRunLoader {
  bool Outdated = false;
  TLoaderHooks Hooks{[](const std::string& Message) { std::cerr << Message << '\n'; },
                     [this] { Outdated = true; }};
};

int Run(const TRunOptions& Options, std::ofstream* LogStream) {
  auto* WarField = new TWarField(8, 8);
  if (Options.Map)
    LayMap(*WarField, *Options.Map);
  else
    LayStandardMap(*WarField);
  auto* UnitManager = new TUnitManager(WarField);
  TRunLoader Loader;
  TMatchHooks MatchHooks;
  MatchHooks.Pause = nullptr;
  MatchHooks.LoadPlayers = [&] {
    if (Options.Players.empty())
      LoadDlls(Loader.Hooks);
    else
      LoadDllFiles(DLLList, Options.Players, Loader.Hooks);
  };
  TMatchResult Result;
  try {
    Result = PlayMatch(*UnitManager, Options.Counts, DLLList, MatchHooks);
  } catch (const std::exception& Error) {
    std::cerr << "arena-run: a player failed: " << Error.what() << '\n';
    return ExitPlayerError;
  } catch (...) {
    std::cerr << "arena-run: a player failed with an error that is no std::exception\n";
    return ExitPlayerError;
  }
  nlohmann::ordered_json Summary = MatchSummary(Result, *UnitManager);
  if (Options.Map) Summary["map"] = Options.Map->Name;
  std::cout << Summary.dump() << std::endl;
  if (LogStream) WriteActionLog(*LogStream, *UnitManager);
  return Loader.Outdated ? ExitOutdated : ExitPlayed;
}

}  // namespace

int main(int argc, char** argv) {
  TRunOptions Options;
  try {
    Options = ParseRunOptions(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const EUsageError& Error) {
    return Usage(Error.what());
  }
  if (Options.Help) {
    std::cout << RunUsage;
    return ExitPlayed;
  }
  if (Options.Version) {
    std::cout << VersionLine("arena-run") << '\n';
    return ExitPlayed;
  }
  std::ofstream LogStream;
  if (Options.LogFile) {
    LogStream.open(*Options.LogFile, std::ios::out | std::ios::trunc);
    if (!LogStream)
      return Usage("cannot write the log file '" + Options.LogFile->string() +
                   "': " + std::strerror(errno));
  }
  const int Status = Run(Options, Options.LogFile ? &LogStream : nullptr);
  if (LogStream.is_open() && !LogStream.flush())
    return Usage("writing the log file '" + Options.LogFile->string() + "' failed");
  return Status;
}
