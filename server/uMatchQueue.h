// The queue of matches every machine of a server plays from. serve's scheduler adds matches; a
// worker claims one with a lease that it renews while it plays; a worker that dies stops
// renewing, and once the lease has run out another worker claims the match again. A result is
// stored only by the worker that holds the lease, so each match has exactly one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "database/uDatabase.h"
#include "server/uServerStore.h"
#include "tournament/uMatchRecord.h"

// A match to schedule: two versions' ids, the armies and the map's name.
struct TPlannedMatch {
  int64_t Team1 = 0;
  int64_t Team2 = 0;
  std::string Army1 = "4,1,2";
  std::string Army2 = "4,1,2";
  std::string Map = StandardMap;
  int64_t Priority = 0;  // lower first
};

struct TClaimedMatch {
  int64_t Id = 0;
  TVersion Team1;
  TVersion Team2;
  std::string Army1;
  std::string Army2;
  std::string Map;
};

// A match as the pages and the API show it.
struct TMatchView {
  int64_t Id = 0;
  TVersion Team1;
  TVersion Team2;
  std::string Army1;
  std::string Army2;
  std::string Map;
  std::string State;  // "queued", "playing" or "done"
  std::string Outcome;
  int Winner = 0;
  int Rounds = 0;
  int FaultTeam = 0;
  std::string Fault;  // arena-run's description of the fault, as JSON text
  std::string Error;
  std::string Machine;
  int64_t Finished = 0;
  bool HasReplay = false;
};

void Enqueue(TDatabase& Db, const std::vector<TPlannedMatch>& Matches);

// The next match to play: the lowest priority first, then the oldest; a match whose lease ran
// out counts as waiting. Both players must still be current. Nothing when none waits.
std::optional<TClaimedMatch> Claim(TDatabase& Db, const std::string& Worker,
                                   const std::string& Machine, int64_t LeaseSeconds);

// Extends the lease; false when the worker lost it.
bool Renew(TDatabase& Db, int64_t Match, const std::string& Worker, int64_t LeaseSeconds);

// Stores the result and the replay (empty: none) when the worker still holds the lease; false
// when it does not, and nothing is stored. A match that could not be played is given back to the
// queue once, then stored as an error.
bool Complete(TDatabase& Db, int64_t Match, const std::string& Worker, const TMatchRecord& Result,
              const std::string& Replay);

// Deletes the replays of matches finished more than Days days ago; answers how many.
int64_t PruneReplays(TDatabase& Db, int64_t Days);

struct TQueueCounts {
  int64_t Queued = 0;
  int64_t Playing = 0;
  int64_t Done = 0;
};
TQueueCounts QueueCounts(TDatabase& Db);

// Played matches, newest first, of one version or of all; at most Limit.
std::vector<TMatchView> PlayedMatches(TDatabase& Db, std::optional<int64_t> Version, int64_t Limit);
std::optional<TMatchView> MatchById(TDatabase& Db, int64_t Id);
std::optional<std::string> ReplayOf(TDatabase& Db, int64_t Match);

// Every scheduled match's players, armies and map, played or not: what the scheduler has asked
// for already.
std::vector<TPlannedMatch> ScheduledMatches(TDatabase& Db);
// The pairs of versions with a match waiting or being played.
std::vector<std::pair<int64_t, int64_t>> WaitingPairs(TDatabase& Db);
