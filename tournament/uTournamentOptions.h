// The command line of arena-tournament.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/uCommandLine.h"
#include "tournament/uArmies.h"

enum class TCommand {
  Play,       // plays the missing matches here
  Plan,       // writes a job a line for the missing matches
  Import,     // reads result files into the database
  Standings,  // shows the database's standings
  Match,      // one job of a plan: plays one match into a result file
};

struct TTournamentOptions {
  TCommand Command = TCommand::Play;
  std::filesystem::path Db = "tournament.sqlite";
  std::vector<std::string> Players;
  std::optional<std::string> Gauntlet;
  std::string Armies = "default";
  std::vector<std::string> Maps;  // empty: the standard map
  unsigned Jobs = 0;              // 0: one a core
  std::optional<std::filesystem::path> Replays;
  std::vector<std::string> PassOn;                   // handed on to arena-run as they stand
  std::optional<std::chrono::seconds> MatchTimeout;  // none: the default
  bool Quiet = false;
  bool Json = false;
  std::optional<std::filesystem::path> Report;
  std::string Name = "Tournament";            // the event's name in the report
  std::filesystem::path PlanOut;              // plan: the jobs file
  std::filesystem::path Results = "results";  // plan: where the jobs write; import: the folder
  // match: one job.
  std::filesystem::path ResultFile;
  std::string Army1 = "4,1,2";
  std::string Army2 = "4,1,2";
  std::string Map;
  std::optional<std::filesystem::path> ReplayFile;
  std::optional<std::filesystem::path> KeyFile;  // match: the plan's key, which signs the result
  bool Help = false;
  bool Version = false;
};

// Raises EUsageError for an unknown option or command, a missing value, or a command
// without what it needs. Arguments exclude the program name.
TTournamentOptions ParseTournamentOptions(const std::vector<std::string>& Arguments);

// The text of --help.
std::string TournamentHelp();
