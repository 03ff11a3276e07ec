// The command line of arena-run, the headless runner.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/uCommandLine.h"
#include "maps/uMapFile.h"
#include "match/uMatchDriver.h"
#include "player_process/uPlayerProcess.h"

// arena-run's exit statuses, as --help tells them.
constexpr int ExitPlayed = 0;
// A player raised an error with --in-process, or arena-run itself met one it did not foresee.
constexpr int ExitFailed = 1;
constexpr int ExitUsage = 2;
constexpr int ExitOutdated = 3;
constexpr int ExitLogFailed = 4;

struct TRunOptions {
  TArmies Armies = {StandardArmy, StandardArmy};
  std::optional<std::filesystem::path> LogFile;
  std::optional<std::filesystem::path> LiveFile;   // the replay's lines as the match goes
  std::optional<std::filesystem::path> TraceFile;  // every call players make, with reasons
  bool TraceRefusedOnly = false;                   // only the refused commands in the trace
  std::optional<TMap> Map;                         // none: the standard map
  std::vector<std::filesystem::path> Players;      // empty: the plug-in folder
  bool Help = false;
  bool Version = false;
  bool InProcess = false;           // the libraries loaded into arena-run itself
  bool RequireFullSandbox = false;  // refuses to play when a layer of the sandbox is missing
  bool Serve = false;               // plays the matches its standard input asks for
  TProcessOptions Process;          // the budgets, limits and output of players' processes
};

// Raises EUsageError for an unknown option, a missing value, a count that is no integer or is
// above MaxArmyCount, a map file that is no map or a player file that does not exist. Arguments
// exclude the program name.
TRunOptions ParseRunOptions(const std::vector<std::string>& Arguments);

// The text of --help.
std::string RunHelp();

// What arena-run writes on standard error when it refuses to play (status 2): the problem and
// the hint at --help.
std::string UsageMessage(const std::string& Problem);
