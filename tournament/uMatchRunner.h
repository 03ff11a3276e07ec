// Plays one match as its own arena-run process and turns what an arena-run printed into a match
// record; writes and reads the result files that jobs of a plan leave behind.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tournament/uChildProcess.h"
#include "tournament/uMatchRecord.h"

inline constexpr std::chrono::seconds DefaultMatchTimeout{600};

struct TRunnerSettings {
  std::filesystem::path ArenaRun;
  // Options handed on to every arena-run unchanged, such as its limits for the players.
  std::vector<std::string> PassOn;
  // The players are bounded by arena-run; this bounds arena-run itself, which is killed with
  // its players when it runs longer.
  std::chrono::seconds MatchTimeout = DefaultMatchTimeout;
  // Whether each job slot keeps one arena-run --serve for all its matches (uMatchWorker.h);
  // not with --in-process, whose players each match loads afresh into an arena-run of its own.
  bool Workers = true;
};

// arena-run's command line for the match: its armies, its map unless standard, the options
// handed on, the replay file, then the two players.
std::vector<std::string> RunnerArguments(const TMatchRecord& Record,
                                         const TRunnerSettings& Settings);

// What is kept of a single arena-run, which may run for the match timeout.
TChildLimits RunnerLimits(const TRunnerSettings& Settings);

// Fills in Record's result from what arena-run, run with RunnerArguments(Record, Settings),
// printed and how it ended; a run killed at the match timeout is an error, and the replay it left
// unfinished is removed, as is one that a signal ended. Raises ETournamentInput when arena-run
// refused the command line.
TMatchRecord RecordedRun(TMatchRecord Record, const TChildResult& Run,
                         const TRunnerSettings& Settings);

// Plays the match described by Record (players, armies, map, and the replay file unless empty)
// as an arena-run of its own and fills in its result, as RecordedRun does.
TMatchRecord PlayOne(TMatchRecord Record, const TRunnerSettings& Settings);

// The check of a player before a tournament: arena-run's command line for one match of empty
// armies that Entrant plays against itself, in the sandbox, as every match is played.
std::vector<std::string> ServeCheckArguments(const TEntrant& Entrant,
                                             const TRunnerSettings& Settings);
// Why the player of the check that Run is cannot serve in a match at all (a file that is no
// player library, one without "Proceed2", a program that cannot be started), in arena-run's
// words; nothing when it can.
std::optional<std::string> CannotServeReason(const TChildResult& Run);

// The version of the result files written; files of a later version are refused. Version 2
// carries the signature of the job that wrote it; version 3 has the level of the players'
// sandbox.
constexpr int32_t ResultFileVersion = 3;

// Writes the record as JSON to File through a temporary file beside it, so that a result file
// is whole or absent, signed with Key unless it is empty. Raises ETournamentInput when it cannot
// be written.
void WriteResultFile(const std::filesystem::path& File, const TMatchRecord& Record,
                     const std::string& Key);

struct TResultFile {
  TMatchRecord Record;
  std::string Signature;  // empty for a file that carries none
};

// Raises ETournamentInput naming the file and what is wrong with it.
TResultFile ReadResultFile(const std::filesystem::path& File);

// The replay's file name for people, without its extension, made safe for any file system:
// "tactician-t1_vs_rusher-t2_4-1-2_vs_4-1-2_standard_0123456789ab", the players with their
// sides, the armies, the map, and the start of the match's key, which keeps names unique.
std::string ReplayName(const TMatchRecord& Record);

// Where the replay of the match goes when replays are kept in Folder.
std::string ReplayFile(const TMatchRecord& Record, const std::filesystem::path& Folder);

// Removes what the writer of the replay File left beside it half written ("FILE.XXXXXX") when its
// arena-run was killed; nothing for an empty File.
void RemoveUnfinishedReplay(const std::filesystem::path& File);
// The same for every replay in Folder: a run that was killed leaves such files behind.
void RemoveUnfinishedReplays(const std::filesystem::path& Folder);

// The folder of the running program, where arena-run is found beside arena-tournament.
std::filesystem::path ProgramFolder();
