// What the tournament tests share: the real programs and players the build makes, a scratch
// folder for each test, and running arena-tournament as the real program.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/uProcessTree.h"
#include "tests/support/uScratchFolder.h"
#include "tournament/uChildProcess.h"
#include "tournament/uStandings.h"

std::filesystem::path SamplePlayer(const std::string& Name);   // idle, rusher, tactician
std::filesystem::path TestPlayer(const std::string& Name);     // the host tests' players
std::filesystem::path HostilePlayer(const std::string& Name);  // the player process tests' ones
std::string TournamentProgram();

// arena-tournament with Arguments, no shell in between.
TChildResult Tournament(const std::vector<std::string>& Arguments);

// The three sample players' files, best last.
std::vector<std::string> Samples();

// Every stored match as one line of text, sorted: equal for two databases that hold the same
// results, whatever order they were stored in.
std::vector<std::string> StoredMatches(const std::filesystem::path& Db);

// The standings of a database as JSON text.
std::string StandingsText(const std::filesystem::path& Db);

std::string ReadFile(const std::filesystem::path& File);
void WriteFile(const std::filesystem::path& File, const std::string& Text);

// arena-tournament with Arguments started in the background, its output thrown away; the caller
// reaps it.
pid_t StartTournament(const std::vector<std::string>& Arguments);

// The tournament's workers, the arena-run --serve processes it started.
std::vector<pid_t> WorkersOf(pid_t Tournament);
