// The command line of arena-replay, the replay viewer and exporter.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/uCommandLine.h"

struct TReplayOptions {
  std::filesystem::path File;                   // the replay file
  std::optional<std::filesystem::path> Export;  // --export OUT: no window, a file
  std::optional<int32_t> Still;                 // --still ROUND: one picture, not an animation
  double Speed = 1;
  int32_t Fps = 25;
  std::optional<int32_t> From, To;
  bool Caption = false;  // --caption: the players, the round and the result on the export
  // --play: a match between Players, played by arena-run with RunOptions, shown as it is played.
  bool Play = false;
  std::vector<std::string> Players;
  std::vector<std::string> RunOptions;       // --team1, --team2, --map, --in-process for arena-run
  std::optional<std::filesystem::path> Log;  // --log FILE: where the match's replay is kept
  bool Help = false;
  bool Version = false;
};

// Raises EUsageError. Arguments exclude the program name.
TReplayOptions ParseReplayOptions(const std::vector<std::string>& Arguments);

// Raises EUsageError for a round of --still, --from or --to past the last round of a replay of
// Last rounds.
void CheckRounds(const TReplayOptions& Options, int32_t Last);

// The text of --help.
std::string ReplayHelp();
