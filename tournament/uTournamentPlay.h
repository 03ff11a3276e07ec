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

// Plays Matches, Jobs at once, storing each result in Db as it arrives. First, when there is a
// match to play, each player of Checked plays its check (ServeCheckArguments) on the same
// workers: one that cannot serve would lose every match it is in, and the tournament would mean
// nothing, so it raises ETournamentInput naming the first such player before any match is played.
// Raises ETournamentInput too when arena-run refuses its command line; the results stored until
// then stay.
TPlayCount PlayMatches(TTournamentDb& Db, const std::vector<TEntrant>& Checked,
                       const std::vector<TMatchRecord>& Matches, const TRunnerSettings& Settings,
                       unsigned Jobs, TProgress& Progress);

// Credits every result in the database to its players' names.
void CreditStored(const TTournamentDb& Db, TProgress& Progress);
