/*
 * Keeps the match queue in the matches table, where a row's state goes from queued to playing to
 * done. Enqueue adds rows, Claim hands one to a worker under a lease, Renew extends that lease,
 * and Complete either stores the result or gives the match back for another try. No state is held
 * in memory between calls: a worker's right to a match rests on the row's state and worker columns
 * alone. The remaining functions read the table for the pages and the scheduler, or delete old
 * replays.
 */
#include "server/uMatchQueue.h"

namespace {

// ViewOf reads these columns by position, so a change here needs the same change there. The first
// fourteen are 0 to 13, with the replay count last; the columns of team 1's version start at 14
// and those of team 2's at 23, nine each. The replay is only counted, so listing matches does not
// load its bytes.
const std::string& ViewSelect() {
  static const std::string Select =
      "SELECT m.id, m.army1, m.army2, m.map, m.state, m.outcome, m.winner, m.rounds, "
      "m.fault_team, m.fault, m.error, m.machine, m.finished, (SELECT count(*) FROM replays r "
      "WHERE r.match = m.id), " +
      VersionColumns("v1", "p1", "a1") + ", " + VersionColumns("v2", "p2", "a2") +
      " FROM matches m JOIN versions v1 ON v1.id = m.team1 JOIN players p1 ON p1.id = v1.player "
      "JOIN authors a1 ON a1.id = p1.author JOIN versions v2 ON v2.id = m.team2 JOIN players p2 "
      "ON p2.id = v2.player JOIN authors a2 ON a2.id = p2.author";
  return Select;
}

// A match that is not finished can have NULL in its number columns; these become 0, so a winner of
// 0 means a draw only when the match was really played.
TMatchView ViewOf(const TRow& Row) {
  TMatchView View;
  View.Id = Row.Integer(0);
  View.Army1 = Row.Text(1);
  View.Army2 = Row.Text(2);
  View.Map = Row.Text(3);
  View.State = Row.Text(4);
  View.Outcome = Row.Text(5);
  View.Winner = Row.IsNull(6) ? 0 : int(Row.Integer(6));
  View.Rounds = Row.IsNull(7) ? 0 : int(Row.Integer(7));
  View.FaultTeam = Row.IsNull(8) ? 0 : int(Row.Integer(8));
  View.Fault = Row.Text(9);
  View.Error = Row.Text(10);
  View.Machine = Row.Text(11);
  View.Finished = Row.IsNull(12) ? 0 : Row.Integer(12);
  View.HasReplay = Row.Integer(13) > 0;
  View.Team1 = VersionFromRow(Row, 14);
  View.Team2 = VersionFromRow(Row, 23);
  return View;
}

TValue TextOrNull(const std::string& Text) {
  return Text.empty() ? TValue(nullptr) : TValue(Text);
}

// A match that could not be played is played once more before it is stored as an error.
constexpr int64_t Attempts = 2;

}  // namespace

// All the matches go in under one transaction, committed after the last insert. Nothing here looks
// for duplicates: a match planned twice is queued twice.
void Enqueue(TDatabase& Db, const std::vector<TPlannedMatch>& Matches) {
  if (Matches.empty()) return;
  TTransaction Transaction(Db);
  for (const TPlannedMatch& Match : Matches)
    Db.Execute(
        "INSERT INTO matches (team1, team2, army1, army2, map, priority, state, scheduled) "
        "VALUES (?, ?, ?, ?, ?, ?, 'queued', {now})",
        {Match.Team1, Match.Team2, Match.Army1, Match.Army2, Match.Map, Match.Priority});
  Transaction.Commit();
}

std::optional<TClaimedMatch> Claim(TDatabase& Db, const std::string& Worker,
                                   const std::string& Machine, int64_t LeaseSeconds) {
  TTransaction Transaction(Db);
  // A playing match whose lease has run out is picked like a queued one and keeps its place by
  // priority and id. Matches with a retired version are passed over but stay in the table.
  const std::vector<TRow> Rows = Db.Query(
      "SELECT id, team1, team2, army1, army2, map FROM matches WHERE (state = 'queued' OR "
      "(state = 'playing' AND lease_until < {now})) AND team1 NOT IN (SELECT id FROM versions "
      "WHERE retired = 1) AND team2 NOT IN (SELECT id FROM versions WHERE retired = 1) ORDER BY "
      "priority, id LIMIT 1 {skip_locked}");
  if (Rows.empty()) return std::nullopt;
  const TRow& Row = Rows.front();
  const std::optional<TVersion> Team1 = VersionById(Db, Row.Integer(1));
  const std::optional<TVersion> Team2 = VersionById(Db, Row.Integer(2));
  // The attempt is counted when the match is claimed, not when it ends, so a try whose worker died
  // counts as well. Writing the new worker's name is what takes the match from the earlier one.
  Db.Execute(
      "UPDATE matches SET state = 'playing', worker = ?, machine = ?, lease_until = {now} + ?, "
      "attempts = attempts + 1 WHERE id = ?",
      {Worker, Machine, LeaseSeconds, Row.Integer(0)});
  Transaction.Commit();
  return TClaimedMatch{Row.Integer(0), *Team1, *Team2, Row.Text(3), Row.Text(4), Row.Text(5)};
}

// The lease time itself is not checked: a worker that is late can still renew as long as no other
// has claimed the match. Since the name is all that tells workers apart, each needs its own.
bool Renew(TDatabase& Db, int64_t Match, const std::string& Worker, int64_t LeaseSeconds) {
  return Db.Execute(
             "UPDATE matches SET lease_until = {now} + ? WHERE id = ? AND state = 'playing' AND "
             "worker = ?",
             {LeaseSeconds, Match, Worker}) > 0;
}

bool Complete(TDatabase& Db, int64_t Match, const std::string& Worker, const TMatchRecord& Result,
              const std::string& Replay) {
  TTransaction Transaction(Db);
  // Once a result is stored the state is done, so sending it a second time finds no row here and
  // returns false.
  const std::vector<TRow> Held =
      Db.Query("SELECT attempts FROM matches WHERE id = ? AND state = 'playing' AND worker = ?",
               {Match, Worker});
  if (Held.empty()) return false;
  // An error with attempts at 1 goes back to the queue; at 2 it is stored as done. If the first
  // worker died without an answer, the second one's error is already final.
  const bool Again = Result.Outcome == "error" && Held.front().Integer(0) < Attempts;
  // When the match goes back, the outcome is cleared but the error text and the finish time are
  // still written, so readers must go by the state and not by finished.
  Db.Execute(
      "UPDATE matches SET state = ?, worker = NULL, lease_until = NULL, outcome = ?, winner = ?, "
      "rounds = ?, fault_team = ?, fault = ?, error = ?, finished = {now} WHERE id = ?",
      {Again ? "queued" : "done", Again ? TValue(nullptr) : TValue(Result.Outcome),
       int64_t(Result.Winner), int64_t(Result.Rounds), int64_t(Result.FaultTeam),
       TextOrNull(Result.Fault), TextOrNull(Result.Error), Match});
  if (!Again && !Replay.empty())
    Db.Execute("INSERT INTO replays (match, bytes) VALUES (?, ?)", {Match, TBlob{Replay}});
  Transaction.Commit();
  return true;
}

// Days become seconds, 7 giving 604800. Only the replay rows go; the matches stay and still count
// for the ratings.
int64_t PruneReplays(TDatabase& Db, int64_t Days) {
  return Db.Execute(
      "DELETE FROM replays WHERE match IN (SELECT id FROM matches WHERE state = 'done' AND "
      "finished < {now} - ?)",
      {Days * 86400});
}

TQueueCounts QueueCounts(TDatabase& Db) {
  TQueueCounts Counts;
  // A state without matches has no row and keeps its 0. Any state other than queued and playing is
  // written to Done, so a new state would need a field of its own.
  for (const TRow& Row : Db.Query("SELECT state, count(*) FROM matches GROUP BY state")) {
    const std::string State = Row.Text(0);
    (State == "queued"    ? Counts.Queued
     : State == "playing" ? Counts.Playing
                          : Counts.Done) = Row.Integer(1);
  }
  return Counts;
}

std::vector<TMatchView> PlayedMatches(TDatabase& Db, std::optional<int64_t> Version,
                                      int64_t Limit) {
  // The version is bound twice because it may have played on either side. The id settles the order
  // of matches that finished at the same time.
  std::vector<TRow> Rows =
      Version ? Db.Query(ViewSelect() +
                             " WHERE m.state = 'done' AND (m.team1 = ? OR m.team2 = ?) ORDER BY "
                             "m.finished DESC, m.id DESC LIMIT ?",
                         {*Version, *Version, Limit})
              : Db.Query(ViewSelect() +
                             " WHERE m.state = 'done' ORDER BY m.finished DESC, m.id DESC LIMIT ?",
                         {Limit});
  std::vector<TMatchView> Views;
  for (const TRow& Row : Rows)
    Views.push_back(ViewOf(Row));
  return Views;
}

std::optional<TMatchView> MatchById(TDatabase& Db, int64_t Id) {
  const std::vector<TRow> Rows = Db.Query(ViewSelect() + " WHERE m.id = ?", {Id});
  if (Rows.empty()) return std::nullopt;
  return ViewOf(Rows.front());
}

// Nothing comes back alike for an unknown match, one stored without a replay and one whose replay
// was pruned.
std::optional<std::string> ReplayOf(TDatabase& Db, int64_t Match) {
  const std::vector<TRow> Rows = Db.Query("SELECT bytes FROM replays WHERE match = ?", {Match});
  if (Rows.empty()) return std::nullopt;
  return Rows.front().Text(0);
}

// The columns are in the order of TPlannedMatch's fields, which the braces fill by position.
std::vector<TPlannedMatch> ScheduledMatches(TDatabase& Db) {
  std::vector<TPlannedMatch> Found;
  for (const TRow& Row :
       Db.Query("SELECT team1, team2, army1, army2, map, priority FROM matches ORDER BY id"))
    Found.push_back(
        {Row.Integer(0), Row.Integer(1), Row.Text(2), Row.Text(3), Row.Text(4), Row.Integer(5)});
  return Found;
}

// Pairs keep their sides: versions 3 and 5 can appear both as (3, 5) and as (5, 3). Waiting
// matches of retired versions are included, though Claim passes them over.
std::vector<std::pair<int64_t, int64_t>> WaitingPairs(TDatabase& Db) {
  std::vector<std::pair<int64_t, int64_t>> Pairs;
  for (const TRow& Row :
       Db.Query("SELECT DISTINCT team1, team2 FROM matches WHERE state <> 'done'"))
    Pairs.emplace_back(Row.Integer(0), Row.Integer(1));
  return Pairs;
}
