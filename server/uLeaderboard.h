// The standings of every version the server has played, with the tournament's ratings (one
// model of all results, retired versions included, so that a rating means the same on every
// page), and the leaderboard: the current versions among them, best first.
#pragma once

#include <cstdint>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <vector>

#include "database/uDatabase.h"
#include "server/uServerStore.h"
#include "tournament/uStandings.h"

struct TBoardEntry {
  TVersion Version;
  TStanding Standing;
};

struct TLeaderboard {
  std::vector<TBoardEntry> Entries;  // every version, best first
  std::map<int64_t, size_t> Place;   // a version's id to its entry
  // Games[i][j] in the order of Entries: how many counted games i and j played.
  TPairTable Games;
  const TBoardEntry* Find(int64_t Version) const;
};

TLeaderboard ComputeLeaderboard(TDatabase& Db);

// {"players": [{"id", "name", "author", "version", "rating", "low", "high", "played", "won",
// "drawn", "lost", "faults"}]} for the current versions, best first; a version that has not
// played has null for its rating and interval.
nlohmann::ordered_json LeaderboardJson(const TLeaderboard& Board);
nlohmann::ordered_json VersionJson(const TBoardEntry& Entry);
