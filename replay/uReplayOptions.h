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
  bool Help = false;
  bool Version = false;
};

// Raises EUsageError. Arguments exclude the program name.
TReplayOptions ParseReplayOptions(const std::vector<std::string>& Arguments);

// The text of --help.
std::string ReplayHelp();
