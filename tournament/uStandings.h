// The standings of everything a database holds: per player the games and their results, the
// rating with its interval, and the pairwise score matrix.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tournament/uRatings.h"
#include "tournament/uTournamentDb.h"

struct TStanding {
  std::string Name;  // the entrant's name, with the start of its hash when two share a name
  TEntrant Entrant;
  int Played = 0;
  int Won = 0;
  int Drawn = 0;
  int Lost = 0;
  int Faults = 0;  // matches lost by this player's own fault
  int Errors = 0;  // its matches that could not be played twice, and are not tried again
  double Score = 0;
  std::optional<TRating> Rating;
};

struct TStandings {
  std::vector<TStanding> Players;  // best first
  // In the order of Players: Points[i][j] is what player i scored against player j.
  TPairTable Points;
  TPairTable Games;
  int Counted = 0;  // matches that count: a result, or a forfeit
  int Void = 0;     // matches played without a result: the armies could not be placed
  int Errors = 0;   // matches that could not be played; the next run tries them again
  int Failed = 0;   // matches that could not be played twice; they are not tried again
};

// A win is worth 1, a draw 0.5 to each side; a forfeit is a loss for the player at fault.
TStandings ComputeStandings(const std::vector<TStoredEntrant>& Entrants,
                            const std::vector<TStoredMatch>& Matches);

// The standings of the database's whole contents.
TStandings StandingsOf(const TTournamentDb& Db);
