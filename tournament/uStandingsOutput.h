// The standings as a table for the terminal and as JSON.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>

#include "tournament/uStandings.h"

// The standings table, then the score matrix: what the row's player scored against the
// column's, of how many games.
std::string StandingsTable(const TStandings& Standings);

// {"players": [{"name", "file", "hash", "played", "won", "drawn", "lost", "faults", "score",
//   "rating", "low", "high"}], "matrix": {"players", "points", "games"}, "matches", "void",
//   "errors"}; ratings rounded to tenths, null for a player without games.
nlohmann::ordered_json StandingsJson(const TStandings& Standings);

// "2.5" for 2.5, "3" for 3.0.
std::string PointsText(double Points);
