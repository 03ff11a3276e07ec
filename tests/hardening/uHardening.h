// What the hardening tests share: their hostile players and the reports arena-run prints.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/player_process/uRunArena.h"
#include "tests/protocol/uProtocolPlayers.h"

// The protocol player that writes the hostile line MODE (players/hostile.py).
std::string HostileProtocolPlayer(const std::string& Mode);
// A test library of this folder, <Name>.dll.
std::filesystem::path HardeningPlayer(const std::string& Name);

// The report of a run that must have been played: its JSON, parsed; a failed check otherwise.
nlohmann::json PlayedReport(const TProgramRun& Run);
