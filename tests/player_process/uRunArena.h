// arena-run as the tests run it: a real process with its own standard output and error.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/uProgramRun.h"
#include "tests/support/uScratchFolder.h"

// Runs arena-run with Arguments, each passed as it is.
TProgramRun RunArena(const std::vector<std::string>& Arguments);

std::filesystem::path HostilePlayer(const std::string& Name);
std::filesystem::path SamplePlayer(const std::string& Name);

std::string ReadWhole(const std::filesystem::path& File);

// arena-run's report, or the header or result line of a replay, as two matches between players
// that play alike must agree on it: without the names of the players.
std::string WithoutPlayers(const std::string& JsonLine);
