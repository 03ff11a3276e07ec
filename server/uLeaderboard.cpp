/*
 * Turns the stored versions and finished matches into rated standings, and those into JSON.
 * ComputeLeaderboard reads both from the database on every call, hands each version to
 * ComputeStandings under a key made from its id, and uses the same key to get from a standing back
 * to its version. Retired versions stay on the board with their entries; LeaderboardJson is where
 * they are dropped.
 */
#include "server/uLeaderboard.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace {

// Built from the id, so that two versions with the same name or the same file stay apart: id 12
// gives "version:12".
std::string EntrantFileOf(int64_t Version) {
  return "version:" + std::to_string(Version);
}

// A match put back in the queue after a failed try stays out until it is done. Outcomes are not
// filtered here, so matches stored as errors are in the list too.
std::vector<TStoredMatch> Results(TDatabase& Db) {
  std::vector<TStoredMatch> Matches;
  for (const TRow& Row :
       Db.Query("SELECT team1, team2, outcome, winner, fault_team FROM matches WHERE state = "
                "'done' ORDER BY id")) {
    TStoredMatch Match{Row.Integer(0), Row.Integer(1), {}};
    Match.Record.Outcome = Row.Text(2);
    Match.Record.Winner = int(Row.Integer(3));
    Match.Record.FaultTeam = int(Row.Integer(4));
    Matches.push_back(std::move(Match));
  }
  return Matches;
}

// Field picks the number to give. A missing, infinite or NaN value becomes null, since lround has
// no defined result for the last two; 1523.6 becomes 1524.
nlohmann::ordered_json Rounded(const std::optional<TRating>& Rating, double TRating::*Field) {
  if (!Rating || !std::isfinite((*Rating).*Field)) return nullptr;
  return std::lround((*Rating).*Field);
}

}  // namespace

const TBoardEntry* TLeaderboard::Find(int64_t Version) const {
  const auto Found = Place.find(Version);
  return Found == Place.end() ? nullptr : &Entries[Found->second];
}

TLeaderboard ComputeLeaderboard(TDatabase& Db) {
  const std::vector<TVersion> All = Versions(Db, false);
  std::vector<TStoredEntrant> Entrants;
  // The pointers lead into All, which must not change while this map is in use.
  std::map<std::string, const TVersion*> ByFile;
  for (const TVersion& Version : All) {
    Entrants.push_back({Version.Id,
                        {EntrantFileOf(Version.Id),
                         Version.Name + " v" + std::to_string(Version.Number), Version.Hash}});
    ByFile[EntrantFileOf(Version.Id)] = &Version;
  }
  const TStandings Standings = ComputeStandings(Entrants, Results(Db));
  TLeaderboard Board;
  Board.Games = Standings.Games;
  for (const TStanding& Standing : Standings.Players) {
    const TVersion& Version = *ByFile.at(Standing.Entrant.File);
    // The index is taken before the push, so the first entry gets 0.
    Board.Place[Version.Id] = Board.Entries.size();
    Board.Entries.push_back({Version, Standing});
  }
  return Board;
}

nlohmann::ordered_json VersionJson(const TBoardEntry& Entry) {
  const TStanding& Standing = Entry.Standing;
  return {{"id", Entry.Version.Id},
          {"name", Entry.Version.Name},
          {"author", Entry.Version.Author},
          {"version", Entry.Version.Number},
          {"rating", Rounded(Standing.Rating, &TRating::Value)},
          {"low", Rounded(Standing.Rating, &TRating::Low)},
          {"high", Rounded(Standing.Rating, &TRating::High)},
          {"played", Standing.Played},
          {"won", Standing.Won},
          {"drawn", Standing.Drawn},
          {"lost", Standing.Lost},
          {"faults", Standing.Faults}};
}

nlohmann::ordered_json LeaderboardJson(const TLeaderboard& Board) {
  nlohmann::ordered_json Players = nlohmann::ordered_json::array();
  for (const TBoardEntry& Entry : Board.Entries)
    if (!Entry.Version.Retired) Players.push_back(VersionJson(Entry));
  return {{"players", Players}};
}
