/*
 * Runs the real tournament program for the tests and reads back what it stored. A test writes its
 * input files, passes player libraries as arguments, and either waits for the result or gets a
 * process id to watch and kill. Stored matches and standings come back as JSON text, so that two
 * databases can be compared as strings.
 */
#include "tests/tournament/uTournamentFixture.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

#include "base/uProcessStart.h"
#include "tournament/uStandingsOutput.h"
#include "tournament/uTournamentDb.h"

std::filesystem::path SamplePlayer(const std::string& Name) {
  return std::filesystem::path(ARENA_PLAYERS_DIR) / (Name + ".dll");
}

std::filesystem::path TestPlayer(const std::string& Name) {
  return std::filesystem::path(ARENA_TEST_PLAYERS_DIR) / (Name + ".dll");
}

std::filesystem::path HostilePlayer(const std::string& Name) {
  return std::filesystem::path(ARENA_HOSTILE_PLAYERS_DIR) / (Name + ".dll");
}

std::string TournamentProgram() {
  return ARENA_TOURNAMENT;
}

TChildResult Tournament(const std::vector<std::string>& Arguments) {
  std::vector<std::string> Argv = {TournamentProgram()};
  Argv.insert(Argv.end(), Arguments.begin(), Arguments.end());
  return RunChild(Argv);
}

std::vector<std::string> Samples() {
  return {SamplePlayer("idle"), SamplePlayer("rusher"), SamplePlayer("tactician")};
}

// Sorted, because matches played in parallel may be stored in a different order from run to run.
std::vector<std::string> StoredMatches(const std::filesystem::path& Db) {
  std::vector<std::string> Lines;
  for (const TStoredMatch& Match : TTournamentDb(Db, TTournamentDb::TMode::Read).Matches())
    Lines.push_back(RecordToJson(Match.Record).dump());
  std::sort(Lines.begin(), Lines.end());
  return Lines;
}

std::string StandingsText(const std::filesystem::path& Db) {
  return StandingsJson(StandingsOf(TTournamentDb(Db, TTournamentDb::TMode::Read))).dump();
}

// A file that cannot be opened reads as an empty string, so a caller sees no separate error.
std::string ReadFile(const std::filesystem::path& File) {
  std::ifstream Stream(File, std::ios::binary);
  return {std::istreambuf_iterator<char>(Stream), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::filesystem::path& File, const std::string& Text) {
  // The temporary stream is flushed and closed at the end of this statement, so a program started
  // next reads the whole text.
  std::ofstream(File, std::ios::binary) << Text;
}

// Returns while the tournament still runs, its output discarded; the caller has to wait for the
// process to collect its exit status.
pid_t StartTournament(const std::vector<std::string>& Arguments) {
  std::vector<std::string> Argv = {TournamentProgram()};
  Argv.insert(Argv.end(), Arguments.begin(), Arguments.end());
  const int Null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  TProcessStart Start(Argv[0], Argv);
  Start.Descriptors = {{Null, STDOUT_FILENO}, {Null, STDERR_FILENO}};
  const TStartedProcess Started = StartProcess(Start);
  // Only after the start, since the child's stdout and stderr are made from this descriptor.
  close(Null);
  return Started.Pid;
}

// Looks at direct children only, at this moment: workers still starting can be absent, so callers
// poll.
std::vector<pid_t> WorkersOf(pid_t Tournament) {
  std::vector<pid_t> Workers;
  for (const pid_t Child : ChildrenOf(Tournament))
    if (CommandLineOf(Child).ends_with("arena-run --serve")) Workers.push_back(Child);
  return Workers;
}
