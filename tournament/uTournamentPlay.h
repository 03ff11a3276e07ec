// Playing a tournament on this machine: which matches it has, which are still missing from the
// database, and playing those on several workers at once, each result stored as it arrives.
#pragma once

#include <optional>
#include <vector>

#include "tournament/uMatchRecord.h"
#include "tournament/uMatchRunner.h"
#include "tournament/uProgress.h"
#include "tournament/uTournamentDb.h"
#include "tournament/uTournamentOptions.h"

struct TTournament {
  std::vector<TEntrant> Entrants;
  std::vector<TMatchRecord> Matches;  // every match, without results, in schedule order
};

// Reads the players and the army set. Raises ETournamentInput for a player file that is
// missing or unreadable, a bad army file, or a gauntlet player that is the only one.
TTournament PrepareTournament(const TTournamentOptions& Options);

// The tournament's matches that the database holds no result of.
std::vector<TMatchRecord> MissingMatches(const TTournament& Tournament, const TTournamentDb& Db);

struct TPlayCount {
  int Played = 0;  // results stored
  int Errors = 0;  // matches that could not be played, stored as errors
};

// Plays Matches, Jobs at once, storing each result in Db as it arrives. Raises ETournamentInput
// when arena-run refuses its command line; the results stored until then stay.
TPlayCount PlayMatches(TTournamentDb& Db, const std::vector<TMatchRecord>& Matches,
                       const TRunnerSettings& Settings, unsigned Jobs, TProgress& Progress);

// Credits every result in the database to its players' names.
void CreditStored(const TTournamentDb& Db, TProgress& Progress);
