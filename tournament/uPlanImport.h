// A tournament on many machines: a plan of shell commands, one a missing match, each leaving a
// result file; and the import of those files into the database.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tournament/uMatchRunner.h"
#include "tournament/uTournamentDb.h"

// Word as one shell word that stands for itself: as it is when it holds only letters, digits
// and "_./,:+-", else in single quotes.
std::string ShellQuoted(const std::string& Word);

// One command a line: Program's "match" job for each of Matches, writing its result to
// Results/<key>.json, with the options handed on and the replay file of the match if it has one.
// Raises ETournamentInput for a word with a control character, which no shell line can carry.
std::string PlanLines(const std::vector<TMatchRecord>& Matches,
                      const std::filesystem::path& Program, const std::filesystem::path& Results,
                      const std::vector<std::string>& PassOn);

// Where the plan written to PlanFile keeps the key its jobs sign their results with.
std::filesystem::path PlanKeyFile(const std::filesystem::path& PlanFile);

struct TImportCount {
  int Stored = 0;                     // new results
  int Kept = 0;                       // results the database held already
  std::vector<std::string> Problems;  // for each file refused, the file and why
};

// Stores every "*.json" of Folder in Db, in the order of the file names, one transaction each.
// Only a result of a match Db planned, with the plan's players, armies, map and replay file, and
// signed with Db's key is stored, under the names Db knows its players by. A file that cannot be
// read or is refused is named in Problems and changes nothing. Raises ETournamentInput when
// Folder cannot be read.
TImportCount ImportResults(TTournamentDb& Db, const std::filesystem::path& Folder);
