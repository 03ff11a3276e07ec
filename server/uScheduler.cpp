/*
 * Plans the next matches and puts them in the queue. ScheduleStep reads the current versions and
 * the matches scheduled so far, then asks FirstMeetings for the pairings still missing. Only when
 * there are none, and the plan is adaptive, does UncertainMatches fill the free places in the
 * queue. No schedule is kept in memory between calls: each step starts from the database and the
 * leaderboard it is given.
 */
#include "server/uScheduler.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <tuple>

#include "server/uMatchQueue.h"
#include "tournament/uArmies.h"

namespace {

using TKey = std::tuple<int64_t, int64_t, std::string, std::string, std::string>;

// The last field of the match is left out, so a meeting counts as scheduled whatever that field
// holds. The order of the teams matters: 3 against 7 and 7 against 3 have different keys.
TKey KeyOf(const TPlannedMatch& Match) {
  return {Match.Team1, Match.Team2, Match.Army1, Match.Army2, Match.Map};
}

std::pair<int64_t, int64_t> PairOf(int64_t A, int64_t B) {
  return {std::min(A, B), std::max(A, B)};
}

// Every current version against every other on the standard map with the default armies.
std::vector<TPlannedMatch> FirstMeetings(const std::vector<TVersion>& Current,
                                         const std::set<TKey>& Scheduled) {
  const std::string Army = DefaultArmies().front().Team1.Text();
  std::vector<TPlannedMatch> Missing;
  for (const TVersion& One : Current)
    for (const TVersion& Other : Current) {
      // Both loops run over the whole list, so each pair comes up once on each side: 3 versions
      // make 6 matches.
      if (One.Id == Other.Id) continue;
      const TPlannedMatch Match{One.Id, Other.Id, Army, Army, StandardMap, 0};
      if (!Scheduled.contains(KeyOf(Match))) Missing.push_back(Match);
    }
  return Missing;
}

// How unsure the ratings of the pair are, for the games they have had together.
double Uncertainty(const TLeaderboard& Board, int64_t A, int64_t B, double Games) {
  // A version with no entry or no rating counts as 2000 wide. Two such versions score 4000 before
  // any game and 4000 / 3 = 1333 after two.
  const auto Width = [&](int64_t Version) {
    const TBoardEntry* Entry = Board.Find(Version);
    if (!Entry || !Entry->Standing.Rating) return 2000.0;
    return Entry->Standing.Rating->High - Entry->Standing.Rating->Low;
  };
  return (Width(A) + Width(B)) / (1 + Games);
}

// The k-th match of a pairing beyond its first meetings: sides alternate, and each side's
// matches go through every map with every symmetric army.
TPlannedMatch Variant(int64_t A, int64_t B, int64_t K, const std::vector<std::string>& Maps) {
  static const std::vector<TArmyPair> Armies = SymmetricArmies();
  const int64_t V = K / 2;
  // The map changes fastest, and the army moves on after a full round of maps. With 3 maps, K = 7
  // gives V = 3, so map 0 and army 1, with B on the first side. Maps must not be empty, as its
  // size is a divisor.
  const std::string& Map = Maps[size_t(V) % Maps.size()];
  const TArmyPair& Army = Armies[size_t(V / int64_t(Maps.size())) % Armies.size()];
  const bool Swap = K % 2;
  return {Swap ? B : A, Swap ? A : B, Army.Team1.Text(), Army.Team2.Text(), Map, 1};
}

std::vector<TPlannedMatch> UncertainMatches(const std::vector<TVersion>& Current,
                                            const std::vector<TPlannedMatch>& Scheduled,
                                            const std::set<std::pair<int64_t, int64_t>>& Busy,
                                            const TLeaderboard& Board, const TSchedulePlan& Plan,
                                            int64_t Wanted) {
  std::map<std::pair<int64_t, int64_t>, int64_t> Count;
  for (const TPlannedMatch& Match : Scheduled)
    ++Count[PairOf(Match.Team1, Match.Team2)];
  std::vector<TPlannedMatch> Chosen;
  for (int64_t N = 0; N < Wanted; ++N) {
    double Best = -1;
    std::pair<int64_t, int64_t> BestPair;
    for (size_t I = 0; I < Current.size(); ++I)
      for (size_t J = I + 1; J < Current.size(); ++J) {
        const auto Pair = PairOf(Current[I].Id, Current[J].Id);
        if (Busy.contains(Pair)) continue;
        const double Score = Uncertainty(Board, Pair.first, Pair.second, double(Count[Pair]));
        if (Score > Best) Best = Score, BestPair = Pair;
      }
    // Best is still -1 when there was no pair to score, because all are busy or there are fewer
    // than two versions.
    if (Best < 0) break;
    // Counting the match at once lowers the pair's score for the next round and gives it another
    // variant if it is chosen again.
    Chosen.push_back(Variant(BestPair.first, BestPair.second, Count[BestPair]++, Plan.Maps));
  }
  return Chosen;
}

}  // namespace

int64_t ScheduleStep(TDatabase& Db, const TLeaderboard& Board, const TSchedulePlan& Plan) {
  const std::vector<TVersion> Current = Versions(Db, true);
  const std::vector<TPlannedMatch> Scheduled = ScheduledMatches(Db);
  std::set<TKey> Keys;
  for (const TPlannedMatch& Match : Scheduled)
    Keys.insert(KeyOf(Match));
  std::vector<TPlannedMatch> Planned = FirstMeetings(Current, Keys);
  if (Planned.empty() && Plan.Kind == TScheduleKind::Adaptive) {
    const int64_t Queued = QueueCounts(Db).Queued;
    std::set<std::pair<int64_t, int64_t>> Busy;
    for (const auto& [One, Other] : WaitingPairs(Db))
      Busy.insert(PairOf(One, Other));
    // With Waiting 8 and 5 queued, 3 more are planned. A full queue leaves Planned empty, and the
    // step answers 0.
    if (Queued < Plan.Waiting)
      Planned = UncertainMatches(Current, Scheduled, Busy, Board, Plan, Plan.Waiting - Queued);
  }
  Enqueue(Db, Planned);
  return int64_t(Planned.size());
}

std::vector<std::string> BundledMaps(const std::string& Folder) {
  std::vector<std::string> Maps;
  std::error_code Error;
  // A folder that cannot be opened gives no entries rather than an exception, and the list is then
  // the standard map alone. That map is skipped here and put in front after the sort, so it is
  // listed once even if the folder lacks it.
  for (const auto& Entry : std::filesystem::directory_iterator(Folder, Error))
    if (Entry.path().extension() == ".map" && Entry.path().stem() != StandardMap)
      Maps.push_back(Entry.path().stem().string());
  std::sort(Maps.begin(), Maps.end());
  Maps.insert(Maps.begin(), StandardMap);
  return Maps;
}
