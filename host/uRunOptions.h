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

struct TRunOptions {
  TArmies Armies = {StandardArmy, StandardArmy};
  std::optional<std::filesystem::path> LogFile;
  std::optional<std::filesystem::path> TraceFile;  // every call players make, with reasons
  bool TraceRefusedOnly = false;                   // only the refused commands in the trace
  std::optional<TMap> Map;                         // none: the standard map
  std::vector<std::filesystem::path> Players;      // empty: the plug-in folder
  bool Help = false;
  bool Version = false;
  bool InProcess = false;           // the libraries loaded into arena-run itself
  bool RequireFullSandbox = false;  // refuses to play when a layer of the sandbox is missing
  TProcessOptions Process;          // the budgets, limits and output of players' processes
};

// Raises EUsageError for an unknown option, a missing value, a count that is no integer or is
// above MaxArmyCount, a map file that is no map or a player file that does not exist. Arguments
// exclude the program name.
TRunOptions ParseRunOptions(const std::vector<std::string>& Arguments);

// The text of --help.
std::string RunHelp();
