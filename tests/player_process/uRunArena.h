// arena-run as the tests run it: a real process with its own standard output and error.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct TArenaRun {
  int Status;  // the exit status, or -1 when it did not exit
  std::string Out;
  std::string Err;
};

// Runs arena-run with Arguments, each passed as it is.
TArenaRun RunArena(const std::vector<std::string>& Arguments);
// Runs Words: a program (found in PATH when it names no folder), then its arguments.
TArenaRun RunProgram(std::vector<std::string> Words);

std::filesystem::path HostilePlayer(const std::string& Name);
std::filesystem::path SamplePlayer(const std::string& Name);

// A folder of one test's own, removed afterwards.
class TScratchFolder {
 public:
  TScratchFolder();
  ~TScratchFolder();
  TScratchFolder(const TScratchFolder&) = delete;
  TScratchFolder& operator=(const TScratchFolder&) = delete;
  const std::filesystem::path& Path() const { return FPath; }

 private:
  std::filesystem::path FPath;
};

std::string ReadWhole(const std::filesystem::path& File);

// arena-run's report, or the header or result line of a replay, as two matches between players
// that play alike must agree on it: without the names of the players.
std::string WithoutPlayers(const std::string& JsonLine);
