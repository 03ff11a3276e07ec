/*
 * Turns stored entrants and matches into a ranking with ratings and pairwise tables. Players first
 * get a place that does not depend on their database ids, matches are tallied by that place,
 * FitRatings works from the two pairwise tables, and only then is everything sorted. Players,
 * Points and Games share one index, so the last step must move rows and columns together.
 */
#include "tournament/uStandings.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <tuple>

#include "base/uVisibleText.h"

namespace {

// Display names: an entrant's name, and the start of its hash where two entrants share it (a
// player whose file changed between runs), with control and bidirectional characters shown by
// their codes.
std::vector<std::string> DisplayNames(const std::vector<TStoredEntrant>& Entrants) {
  std::map<std::string, int> Uses;
  for (const TStoredEntrant& Stored : Entrants)
    ++Uses[Stored.Entrant.Name];
  std::vector<std::string> Names;
  for (const TStoredEntrant& Stored : Entrants) {
    const std::string Name = VisibleText(Stored.Entrant.Name);
    // Uses is looked up by the raw name, as it was counted, not by the visible one. Two entrants
    // "bot" become "bot#" and the first eight characters of each hash; a shorter hash is taken
    // whole.
    Names.push_back(Uses[Stored.Entrant.Name] > 1
                        ? Name + "#" + VisibleText(Stored.Entrant.Hash.substr(0, 8))
                        : Name);
  }
  return Names;
}

// Which order the players stand in before the results sort them: by name, never by the order
// the database happened to learn of them, so that every way of playing the same tournament
// gives the same standings.
std::vector<size_t> CanonicalOrder(const std::vector<TStoredEntrant>& Entrants,
                                   const std::vector<std::string>& Names) {
  std::vector<size_t> Order(Entrants.size());
  std::iota(Order.begin(), Order.end(), 0);
  std::sort(Order.begin(), Order.end(), [&](size_t A, size_t B) {
    const TEntrant& First = Entrants[A].Entrant;
    const TEntrant& Second = Entrants[B].Entrant;
    // The players table keeps file and hash unique together, so no two entrants from it compare
    // equal and the order is fully determined.
    return std::tie(Names[A], First.File, First.Hash) <
           std::tie(Names[B], Second.File, Second.Hash);
  });
  return Order;
}

// Comparing doubles for equality works here because 0, 0.5 and 1 are exact in binary, and so is 1
// minus each of them.
void Count(TStanding& Player, double Points, bool Fault) {
  ++Player.Played;
  Player.Score += Points;
  if (Points == 1)
    ++Player.Won;
  else if (Points == 0)
    ++Player.Lost;
  else
    ++Player.Drawn;
  if (Fault) ++Player.Faults;
}

// An unrated player gets a value below any real rating and so comes last; two unrated ones are
// equal there and go on to the score. A full tie must give false both ways, as the sort requires
// of its comparison.
bool Better(const TStanding& A, const TStanding& B) {
  const double RatingA = A.Rating ? A.Rating->Value : -1e300;
  const double RatingB = B.Rating ? B.Rating->Value : -1e300;
  if (RatingA != RatingB) return RatingA > RatingB;
  if (A.Score != B.Score) return A.Score > B.Score;
  return false;
}

}  // namespace

TStandings ComputeStandings(const std::vector<TStoredEntrant>& Entrants,
                            const std::vector<TStoredMatch>& Matches) {
  const std::vector<std::string> Names = DisplayNames(Entrants);
  const std::vector<size_t> Order = CanonicalOrder(Entrants, Names);
  const size_t N = Entrants.size();
  std::map<int64_t, size_t> Place;
  TStandings Standings;
  for (size_t I = 0; I < N; ++I) {
    // Maps a database id to the player's index in Standings.Players. The lookups below use at(),
    // which throws for a match whose player is not among Entrants.
    Place[Entrants[Order[I]].Id] = I;
    TStanding Player;
    Player.Name = Names[Order[I]];
    Player.Entrant = Entrants[Order[I]].Entrant;
    Standings.Players.push_back(Player);
  }
  TPairTable Points(N, std::vector<double>(N, 0)), Games(N, std::vector<double>(N, 0));
  for (const TStoredMatch& Match : Matches) {
    const TMatchRecord& Record = Match.Record;
    // A player against itself is no match any schedule makes: a database edited by hand.
    const std::optional<double> Scored =
        Match.Team1 == Match.Team2 ? std::nullopt : Team1Points(Record);
    // Tested before the points, so that a match given up for good counts as Failed and not among
    // the Errors that will be tried again. It adds nothing to Played or to the tables.
    if (Match.Final()) {
      ++Standings.Failed;
      ++Standings.Players[Place.at(Match.Team1)].Errors;
      ++Standings.Players[Place.at(Match.Team2)].Errors;
      continue;
    }
    if (!Scored) {
      // A player's match against itself also lands here, having no points.
      ++(Record.Outcome == "error" ? Standings.Errors : Standings.Void);
      continue;
    }
    ++Standings.Counted;
    const size_t One = Place.at(Match.Team1), Two = Place.at(Match.Team2);
    const double PointsOfOne = *Scored;
    Count(Standings.Players[One], PointsOfOne, Record.FaultTeam == 1);
    Count(Standings.Players[Two], 1 - PointsOfOne, Record.FaultTeam == 2);
    // Keeps Points[i][j] + Points[j][i] equal to Games[i][j], and Games symmetric: a draw adds 0.5
    // to both cells of Points and 1 to both of Games.
    Points[One][Two] += PointsOfOne;
    Points[Two][One] += 1 - PointsOfOne;
    Games[One][Two] += 1;
    Games[Two][One] += 1;
  }
  const std::vector<std::optional<TRating>> Ratings = FitRatings(Points, Games);
  for (size_t I = 0; I < N; ++I)
    Standings.Players[I].Rating = Ratings[I];
  std::vector<size_t> Rank(N);
  std::iota(Rank.begin(), Rank.end(), 0);
  // Stable, so that players Better cannot separate stay in the canonical order; a plain sort could
  // swap them.
  std::stable_sort(Rank.begin(), Rank.end(), [&](size_t A, size_t B) {
    return Better(Standings.Players[A], Standings.Players[B]);
  });
  TStandings Sorted;
  Sorted.Counted = Standings.Counted;
  Sorted.Void = Standings.Void;
  Sorted.Errors = Standings.Errors;
  Sorted.Failed = Standings.Failed;
  // Rank holds old indices, best first. With Rank {2, 0, 1} the new Points[0][1] is the old
  // Points[2][0], the best player's score against the second.
  for (const size_t I : Rank) {
    Sorted.Players.push_back(Standings.Players[I]);
    Sorted.Points.emplace_back();
    Sorted.Games.emplace_back();
    for (const size_t J : Rank) {
      Sorted.Points.back().push_back(Points[I][J]);
      Sorted.Games.back().push_back(Games[I][J]);
    }
  }
  return Sorted;
}

TStandings StandingsOf(const TTournamentDb& Db) {
  return ComputeStandings(Db.Entrants(), Db.Matches());
}
