#include "tournament/uTournamentDb.h"

#include <utility>

#include "database/uSchema.h"
#include "database/uSqliteDatabase.h"
#include "tournament/uResultSignature.h"

namespace {

// The tables of the latest version, each made when it is missing.
constexpr const char* Tables = R"(
CREATE TABLE IF NOT EXISTS players (
  id INTEGER PRIMARY KEY,
  file TEXT NOT NULL,
  name TEXT NOT NULL,
  hash TEXT NOT NULL,
  UNIQUE (file, hash)
);
CREATE TABLE IF NOT EXISTS matches (
  id INTEGER PRIMARY KEY,
  team1 INTEGER NOT NULL REFERENCES players (id),
  team2 INTEGER NOT NULL REFERENCES players (id),
  army1 TEXT NOT NULL,
  army2 TEXT NOT NULL,
  map TEXT NOT NULL,
  outcome TEXT NOT NULL,
  winner INTEGER NOT NULL,
  rounds INTEGER NOT NULL,
  fault_team INTEGER NOT NULL,
  fault TEXT,
  replay TEXT,
  error TEXT,
  tries INTEGER NOT NULL DEFAULT 1,
  sandbox TEXT,
  UNIQUE (team1, team2, army1, army2, map)
);
CREATE TABLE IF NOT EXISTS planned (
  team1 INTEGER NOT NULL REFERENCES players (id),
  team2 INTEGER NOT NULL REFERENCES players (id),
  army1 TEXT NOT NULL,
  army2 TEXT NOT NULL,
  map TEXT NOT NULL,
  replay TEXT,
  UNIQUE (team1, team2, army1, army2, map)
);
CREATE TABLE IF NOT EXISTS signing_key (
  id INTEGER PRIMARY KEY CHECK (id = 1),
  key TEXT NOT NULL
);
)";

bool HasTable(TDatabase& Db, const std::string& Name) {
  return Db.Query("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?", {Name})
             .at(0)
             .Integer(0) > 0;
}

bool HasColumn(TDatabase& Db, const std::string& Table, const std::string& Column) {
  return Db.Query("SELECT count(*) FROM pragma_table_info(?) WHERE name = ?", {Table, Column})
             .at(0)
             .Integer(0) > 0;
}

void AddColumnToMatches(TDatabase& Db, const std::string& Column, const std::string& Definition) {
  if (!HasColumn(Db, "matches", Column))
    Db.Script("ALTER TABLE matches ADD COLUMN " + Column + " " + Definition);
}

// A new file is made whole by the first step, with the tables of the latest version as it always
// was; the later steps bring older files there and pass over what a file holds already. Version 0,
// from before the version was recorded, has the tables of version 1. Version 4 joined two lines
// of version 3, the plans' tables and the sandbox's level: a file of either gets the other.
const TSchema& TournamentSchema() {
  static const TSchema Schema{
      "tournament",
      {Scripted(Tables),
       [](TDatabase& Db) { AddColumnToMatches(Db, "tries", "INTEGER NOT NULL DEFAULT 1"); },
       Scripted(Tables),
       [](TDatabase& Db) {
         Db.Script(Tables);
         AddColumnToMatches(Db, "sandbox", "TEXT");
       }},
      TVersionKept::InFileHeader};
  return Schema;
}

// Refuses, before anything is written to it, a database of something else or of a later version.
void CheckIsOurs(TDatabase& Db) {
  const bool Ours = HasTable(Db, "players") && HasTable(Db, "matches");
  if (!Ours && Db.Query("SELECT count(*) FROM sqlite_master").at(0).Integer(0) > 0)
    throw EDatabase("the database '" + Db.Name() + "' is no tournament database");
  const int64_t Version = StoredVersion(Db, TournamentSchema());
  if (Version < 0 || Version > TournamentDbVersion)
    throw EDatabase("the database '" + Db.Name() + "' is of format version " +
                    std::to_string(Version) + "; this arena-tournament reads versions 0 to " +
                    std::to_string(TournamentDbVersion));
}

// An empty text is stored as NULL: no fault, replay, error or known sandbox.
TValue OrNull(const std::string& Text) {
  if (Text.empty()) return nullptr;
  return Text;
}

// What tells one match from another in the tables of matches and of planned matches, bound as
// the first five parameters of a statement: the values of KeyOf.
constexpr const char* KeyColumns = "team1, team2, army1, army2, map";
constexpr const char* KeyIs = "team1 = ? AND team2 = ? AND army1 = ? AND army2 = ? AND map = ?";

std::vector<TValue> KeyOf(int64_t Team1, int64_t Team2, const TMatchRecord& Record) {
  return {Team1, Team2, Record.Army1, Record.Army2, Record.Map};
}

}  // namespace

TMatchIdentity IdentityOf(const TMatchRecord& Record) {
  return {Record.Team1.File, Record.Team1.Hash, Record.Team2.File, Record.Team2.Hash,
          Record.Army1,      Record.Army2,      Record.Map};
}

TTournamentDb::TTournamentDb(const std::filesystem::path& File, TMode Mode) {
  try {
    const bool Write = Mode == TMode::Write;
    FDb = OpenSqlite(File, Write ? TSqliteAccess::Create : TSqliteAccess::ReadOnly, CheckIsOurs);
    if (Write) {
      // In SQLite's own words for a write that fails so, before anything is tried.
      if (FDb->ReadOnly())
        throw EDatabase("the database '" + FDb->Name() + "': attempt to write a readonly database");
      MigrateSchema(*FDb, TournamentSchema());
      // Taking the write lock once refuses here a database that another writer holds for
      // longer than the wait, before any match is played for it.
      TTransaction(*FDb).Commit();
    } else {
      FDb->Query("SELECT count(*) FROM players, matches LIMIT 1");
    }
    FTries = HasColumn(*FDb, "matches", "tries");
    FPlans = HasTable(*FDb, "planned") && HasTable(*FDb, "signing_key");
    FSandbox = HasColumn(*FDb, "matches", "sandbox");
  } catch (const EDatabase& Error) {
    throw ETournamentInput(Error.what());
  }
}

TTournamentDb::~TTournamentDb() = default;

int64_t TTournamentDb::RegisterInTransaction(const TEntrant& Entrant) {
  FDb->Execute("INSERT OR IGNORE INTO players (file, name, hash) VALUES (?, ?, ?)",
               {Entrant.File, Entrant.Name, Entrant.Hash});
  const std::vector<TRow> Rows = FDb->Query("SELECT id FROM players WHERE file = ? AND hash = ?",
                                            {Entrant.File, Entrant.Hash});
  if (Rows.empty()) throw EDatabase("the database '" + FDb->Name() + "' lost a player");
  return Rows.front().Integer(0);
}

int64_t TTournamentDb::Register(const TEntrant& Entrant) {
  TTransaction Transaction(*FDb);
  const int64_t Id = RegisterInTransaction(Entrant);
  Transaction.Commit();
  return Id;
}

bool TTournamentDb::Store(const TMatchRecord& Record) {
  TTransaction Transaction(*FDb);
  const int64_t Team1 = RegisterInTransaction(Record.Team1);
  const int64_t Team2 = RegisterInTransaction(Record.Team2);
  const std::vector<TValue> Key = KeyOf(Team1, Team2, Record);
  // An error stored earlier gives way to a result; a second error counts the tries.
  const std::string EarlierError = std::string(KeyIs) + " AND outcome = 'error'";
  const std::vector<TRow> Earlier =
      FDb->Query("SELECT CAST(tries AS INTEGER) FROM matches WHERE " + EarlierError, Key);
  const int64_t Tries = Earlier.empty() ? 1 : Earlier.front().Integer(0) + 1;
  FDb->Execute("DELETE FROM matches WHERE " + EarlierError, Key);
  std::vector<TValue> Values = Key;
  Values.insert(
      Values.end(),
      {Record.Outcome, int64_t(Record.Winner), int64_t(Record.Rounds), int64_t(Record.FaultTeam),
       OrNull(Record.Fault), OrNull(Record.Replay), OrNull(Record.Error),
       Record.Outcome == "error" ? Tries : int64_t(1), OrNull(Record.Sandbox)});
  // The key's uniqueness keeps a result that is already there.
  const bool Stored =
      FDb->Execute(std::string("INSERT OR IGNORE INTO matches (") + KeyColumns +
                       ", outcome, winner, rounds, fault_team, fault, replay, error, tries, "
                       "sandbox) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                   Values) > 0;
  Transaction.Commit();
  return Stored;
}

std::set<TMatchIdentity> TTournamentDb::Played() const {
  std::set<TMatchIdentity> Identities;
  for (const TStoredMatch& Match : Matches())
    if (Match.Record.Outcome != "error" || Match.Final())
      Identities.insert(IdentityOf(Match.Record));
  return Identities;
}

std::vector<TStoredEntrant> TTournamentDb::Entrants() const {
  std::vector<TStoredEntrant> Entrants;
  for (const TRow& Row : FDb->Query("SELECT id, file, name, hash FROM players ORDER BY id"))
    Entrants.push_back({Row.Integer(0), {Row.Text(1), Row.Text(2), Row.Text(3)}});
  return Entrants;
}

std::vector<TStoredMatch> TTournamentDb::Matches() const {
  // A number changed by hand into text reads as SQLite reads such a text as a number, as it
  // always did: the rows it makes count for nobody.
  const std::string Sql =
      std::string(
          "SELECT m.team1, m.team2, a.file, a.name, a.hash, b.file, b.name, b.hash, "
          "m.army1, m.army2, m.map, m.outcome, CAST(m.winner AS INTEGER), "
          "CAST(m.rounds AS INTEGER), CAST(m.fault_team AS INTEGER), m.fault, m.replay, "
          "m.error, ") +
      (FTries ? "CAST(m.tries AS INTEGER)" : "1") + (FSandbox ? ", m.sandbox" : ", NULL") +
      " FROM matches m JOIN players a ON a.id = m.team1 JOIN players b ON b.id = m.team2 "
      "ORDER BY m.id";
  std::vector<TStoredMatch> Matches;
  for (const TRow& Row : FDb->Query(Sql)) {
    TStoredMatch Match{Row.Integer(0), Row.Integer(1), {}};
    TMatchRecord& Record = Match.Record;
    Record.Team1 = {Row.Text(2), Row.Text(3), Row.Text(4)};
    Record.Team2 = {Row.Text(5), Row.Text(6), Row.Text(7)};
    Record.Army1 = Row.Text(8);
    Record.Army2 = Row.Text(9);
    Record.Map = Row.Text(10);
    Record.Outcome = Row.Text(11);
    Record.Winner = int(Row.Integer(12));
    Record.Rounds = int(Row.Integer(13));
    Record.FaultTeam = int(Row.Integer(14));
    Record.Fault = Row.Text(15);
    Record.Replay = Row.Text(16);
    Record.Error = Row.Text(17);
    Match.Tries = int(Row.Integer(18));
    Record.Sandbox = Row.Text(19);
    Matches.push_back(std::move(Match));
  }
  return Matches;
}

void TTournamentDb::RecordPlan(const std::vector<TMatchRecord>& Matches) {
  TTransaction Transaction(*FDb);
  for (const TMatchRecord& Match : Matches) {
    std::vector<TValue> Values =
        KeyOf(RegisterInTransaction(Match.Team1), RegisterInTransaction(Match.Team2), Match);
    Values.push_back(OrNull(Match.Replay));
    FDb->Execute(std::string("INSERT OR REPLACE INTO planned (") + KeyColumns +
                     ", replay) VALUES (?, ?, ?, ?, ?, ?)",
                 Values);
  }
  Transaction.Commit();
}

std::optional<TMatchRecord> TTournamentDb::PlannedMatch(const TMatchRecord& Record) const {
  if (!FPlans) return std::nullopt;
  const std::vector<TRow> Rows = FDb->Query(
      "SELECT a.name, b.name, p.replay FROM planned p "
      "JOIN players a ON a.id = p.team1 JOIN players b ON b.id = p.team2 "
      "WHERE a.file = ? AND a.hash = ? AND b.file = ? AND b.hash = ? AND "
      "p.army1 = ? AND p.army2 = ? AND p.map = ?",
      {Record.Team1.File, Record.Team1.Hash, Record.Team2.File, Record.Team2.Hash, Record.Army1,
       Record.Army2, Record.Map});
  if (Rows.empty()) return std::nullopt;
  TMatchRecord Planned;
  Planned.Team1 = {Record.Team1.File, Rows.front().Text(0), Record.Team1.Hash};
  Planned.Team2 = {Record.Team2.File, Rows.front().Text(1), Record.Team2.Hash};
  Planned.Army1 = Record.Army1;
  Planned.Army2 = Record.Army2;
  Planned.Map = Record.Map;
  Planned.Replay = Rows.front().Text(2);
  return Planned;
}

bool TTournamentDb::Knows(const TEntrant& Entrant) const {
  return FDb->Query("SELECT count(*) FROM players WHERE file = ? AND hash = ?",
                    {Entrant.File, Entrant.Hash})
             .at(0)
             .Integer(0) > 0;
}

std::string TTournamentDb::SigningKey() {
  if (const std::optional<std::string> Key = StoredSigningKey()) return *Key;
  TTransaction Transaction(*FDb);
  // Another plan on the same database may have made one meanwhile; the first one stays.
  FDb->Execute("INSERT OR IGNORE INTO signing_key (id, key) VALUES (1, ?)", {NewSigningKey()});
  Transaction.Commit();
  return StoredSigningKey().value();
}

std::optional<std::string> TTournamentDb::StoredSigningKey() const {
  if (!FPlans) return std::nullopt;
  const std::vector<TRow> Rows = FDb->Query("SELECT key FROM signing_key WHERE id = 1");
  if (Rows.empty()) return std::nullopt;
  return Rows.front().Text(0);
}
