#include "tournament/uTournamentDb.h"

#include <sqlite3.h>

#include <functional>
#include <utility>

#include "tournament/uResultSignature.h"

namespace {

constexpr const char* Schema = R"(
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

// One prepared statement, finalised when it goes out of scope.
class TStatement {
 public:
  TStatement(sqlite3* Db, const char* Sql, const std::string& File) : FDb(Db), FFile(File) {
    if (sqlite3_prepare_v2(Db, Sql, -1, &FStatement, nullptr) != SQLITE_OK) Fail();
  }
  ~TStatement() { sqlite3_finalize(FStatement); }
  TStatement(const TStatement&) = delete;
  TStatement& operator=(const TStatement&) = delete;

  TStatement& Bind(int Index, const std::string& Text) {
    if (Text.empty() && Index > 0 && FNullable)
      sqlite3_bind_null(FStatement, Index);
    else
      sqlite3_bind_text(FStatement, Index, Text.data(), int(Text.size()), SQLITE_TRANSIENT);
    return *this;
  }
  TStatement& Bind(int Index, int64_t Value) {
    sqlite3_bind_int64(FStatement, Index, Value);
    return *this;
  }
  // Empty texts bound from here on are stored as NULL.
  TStatement& EmptyAsNull() {
    FNullable = true;
    return *this;
  }
  // True while there is a row to read.
  bool Step() {
    const int Status = sqlite3_step(FStatement);
    if (Status == SQLITE_ROW) return true;
    if (Status != SQLITE_DONE) Fail();
    return false;
  }
  std::string Text(int Column) const {
    const auto* Value = sqlite3_column_text(FStatement, Column);
    return Value ? reinterpret_cast<const char*>(Value) : "";
  }
  int64_t Integer(int Column) const { return sqlite3_column_int64(FStatement, Column); }

 private:
  [[noreturn]] void Fail() const {
    throw ETournamentInput("the database '" + FFile + "': " + sqlite3_errmsg(FDb));
  }
  sqlite3* FDb;
  sqlite3_stmt* FStatement = nullptr;
  std::string FFile;
  bool FNullable = false;
};

// Commits when Commit is called, rolls back when it goes out of scope without.
class TTransaction {
 public:
  explicit TTransaction(const std::function<void(const char*)>& Execute) : FExecute(Execute) {
    FExecute("BEGIN IMMEDIATE");
  }
  ~TTransaction() {
    if (!FDone) try {
        FExecute("ROLLBACK");
      } catch (const ETournamentInput&) {
      }
  }
  void Commit() {
    FExecute("COMMIT");
    FDone = true;
  }

 private:
  std::function<void(const char*)> FExecute;
  bool FDone = false;
};

// What tells one match from another in the tables of matches and of planned matches, bound as
// the first five parameters of a statement by BindKey.
constexpr const char* KeyColumns = "team1, team2, army1, army2, map";
constexpr const char* KeyIs = "team1 = ? AND team2 = ? AND army1 = ? AND army2 = ? AND map = ?";

TStatement& BindKey(TStatement& Statement, int64_t Team1, int64_t Team2,
                    const TMatchRecord& Record) {
  return Statement.Bind(1, Team1)
      .Bind(2, Team2)
      .Bind(3, Record.Army1)
      .Bind(4, Record.Army2)
      .Bind(5, Record.Map);
}

}  // namespace

TMatchIdentity IdentityOf(const TMatchRecord& Record) {
  return {Record.Team1.File, Record.Team1.Hash, Record.Team2.File, Record.Team2.Hash,
          Record.Army1,      Record.Army2,      Record.Map};
}

TTournamentDb::TTournamentDb(const std::filesystem::path& File, TMode Mode) : FFile(File.string()) {
  const int Flags =
      Mode == TMode::Write ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY;
  if (sqlite3_open_v2(FFile.c_str(), &FDb, Flags | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
    const std::string Message = FDb ? sqlite3_errmsg(FDb) : "out of memory";
    sqlite3_close(FDb);
    throw ETournamentInput("cannot open the database '" + FFile + "': " + Message);
  }
  sqlite3_busy_timeout(FDb, 30000);
  try {
    // Reading the schema first tells a file that is no database from one that is, and a
    // database of something else is refused before anything is written to it.
    Execute("SELECT count(*) FROM sqlite_master");
    const bool Ours = HasTable("players") && HasTable("matches");
    if (!Ours && Count("SELECT count(*) FROM sqlite_master") > 0)
      throw ETournamentInput("the database '" + FFile + "' is no tournament database");
    const int64_t Version = UserVersion();
    if (Version < 0 || Version > TournamentDbVersion)
      throw ETournamentInput(
          "the database '" + FFile + "' is of format version " + std::to_string(Version) +
          "; this arena-tournament reads versions 0 to " + std::to_string(TournamentDbVersion));
    if (Mode == TMode::Write) {
      Execute("PRAGMA journal_mode=WAL");
      Execute("PRAGMA synchronous=NORMAL");
      // Version 0, from before the version was recorded, has the same tables as version 1, and
      // both lack the tries of a match, which count one each; versions before 3 have planned
      // nothing; versions before 4 lack the sandbox's level, unknown for the matches they hold.
      // Creating what is missing and recording the version migrates them in place.
      Execute(Schema);
      if (!HasColumn("matches", "tries"))
        Execute("ALTER TABLE matches ADD COLUMN tries INTEGER NOT NULL DEFAULT 1");
      if (!HasColumn("matches", "sandbox")) Execute("ALTER TABLE matches ADD COLUMN sandbox TEXT");
      Execute(("PRAGMA user_version=" + std::to_string(TournamentDbVersion)).c_str());
    } else {
      Execute("SELECT count(*) FROM players, matches LIMIT 1");
    }
    FTries = HasColumn("matches", "tries");
    FPlans = HasTable("planned") && HasTable("signing_key");
    FSandbox = HasColumn("matches", "sandbox");
  } catch (...) {
    sqlite3_close(FDb);
    throw;
  }
}

int64_t TTournamentDb::UserVersion() const {
  TStatement Query(FDb, "PRAGMA user_version", FFile);
  return Query.Step() ? Query.Integer(0) : 0;
}

TTournamentDb::~TTournamentDb() {
  sqlite3_close(FDb);
}

int64_t TTournamentDb::Count(const char* Sql) const {
  TStatement Select(FDb, Sql, FFile);
  return Select.Step() ? Select.Integer(0) : 0;
}

bool TTournamentDb::HasTable(const char* Name) const {
  TStatement Select(FDb, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?",
                    FFile);
  Select.Bind(1, std::string(Name));
  return Select.Step() && Select.Integer(0) > 0;
}

bool TTournamentDb::HasColumn(const char* Table, const char* Column) const {
  TStatement Select(FDb, "SELECT count(*) FROM pragma_table_info(?) WHERE name = ?", FFile);
  Select.Bind(1, std::string(Table)).Bind(2, std::string(Column));
  return Select.Step() && Select.Integer(0) > 0;
}

void TTournamentDb::Execute(const char* Sql) const {
  char* Message = nullptr;
  if (sqlite3_exec(FDb, Sql, nullptr, nullptr, &Message) != SQLITE_OK) {
    const std::string Text = Message ? Message : sqlite3_errmsg(FDb);
    sqlite3_free(Message);
    throw ETournamentInput("the database '" + FFile + "': " + Text);
  }
}

int64_t TTournamentDb::RegisterInTransaction(const TEntrant& Entrant) {
  TStatement(FDb, "INSERT OR IGNORE INTO players (file, name, hash) VALUES (?, ?, ?)", FFile)
      .Bind(1, Entrant.File)
      .Bind(2, Entrant.Name)
      .Bind(3, Entrant.Hash)
      .Step();
  TStatement Select(FDb, "SELECT id FROM players WHERE file = ? AND hash = ?", FFile);
  Select.Bind(1, Entrant.File).Bind(2, Entrant.Hash);
  if (!Select.Step()) throw ETournamentInput("the database '" + FFile + "' lost a player");
  return Select.Integer(0);
}

int64_t TTournamentDb::Register(const TEntrant& Entrant) {
  TTransaction Transaction([this](const char* Sql) { Execute(Sql); });
  const int64_t Id = RegisterInTransaction(Entrant);
  Transaction.Commit();
  return Id;
}

bool TTournamentDb::Store(const TMatchRecord& Record) {
  TTransaction Transaction([this](const char* Sql) { Execute(Sql); });
  const int64_t Team1 = RegisterInTransaction(Record.Team1);
  const int64_t Team2 = RegisterInTransaction(Record.Team2);
  // An error stored earlier gives way to a result; a second error counts the tries.
  const std::string EarlierError = std::string(KeyIs) + " AND outcome = 'error'";
  TStatement Earlier(FDb, ("SELECT tries FROM matches WHERE " + EarlierError).c_str(), FFile);
  const int64_t Tries = BindKey(Earlier, Team1, Team2, Record).Step() ? Earlier.Integer(0) + 1 : 1;
  TStatement Retried(FDb, ("DELETE FROM matches WHERE " + EarlierError).c_str(), FFile);
  BindKey(Retried, Team1, Team2, Record).Step();
  // The key's uniqueness keeps a result that is already there.
  TStatement Insert(FDb,
                    (std::string("INSERT OR IGNORE INTO matches (") + KeyColumns +
                     ", outcome, winner, rounds, fault_team, fault, replay, error, tries, sandbox) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                        .c_str(),
                    FFile);
  BindKey(Insert, Team1, Team2, Record).Bind(6, Record.Outcome).Bind(7, int64_t(Record.Winner));
  Insert.Bind(8, int64_t(Record.Rounds)).Bind(9, int64_t(Record.FaultTeam)).EmptyAsNull();
  Insert.Bind(10, Record.Fault).Bind(11, Record.Replay).Bind(12, Record.Error);
  Insert.Bind(13, Record.Outcome == "error" ? Tries : int64_t(1)).Bind(14, Record.Sandbox).Step();
  const bool Stored = sqlite3_changes(FDb) > 0;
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
  TStatement Select(FDb, "SELECT id, file, name, hash FROM players ORDER BY id", FFile);
  while (Select.Step())
    Entrants.push_back({Select.Integer(0), {Select.Text(1), Select.Text(2), Select.Text(3)}});
  return Entrants;
}

std::vector<TStoredMatch> TTournamentDb::Matches() const {
  std::vector<TStoredMatch> Matches;
  const std::string Sql =
      std::string(
          "SELECT m.team1, m.team2, a.file, a.name, a.hash, b.file, b.name, b.hash, "
          "m.army1, m.army2, m.map, m.outcome, m.winner, m.rounds, m.fault_team, "
          "m.fault, m.replay, m.error, ") +
      (FTries ? "m.tries" : "1") + (FSandbox ? ", m.sandbox" : ", NULL") +
      " FROM matches m JOIN players a ON a.id = m.team1 JOIN players b ON b.id = m.team2 "
      "ORDER BY m.id";
  TStatement Select(FDb, Sql.c_str(), FFile);
  while (Select.Step()) {
    TStoredMatch Match{Select.Integer(0), Select.Integer(1), {}};
    TMatchRecord& Record = Match.Record;
    Record.Team1 = {Select.Text(2), Select.Text(3), Select.Text(4)};
    Record.Team2 = {Select.Text(5), Select.Text(6), Select.Text(7)};
    Record.Army1 = Select.Text(8);
    Record.Army2 = Select.Text(9);
    Record.Map = Select.Text(10);
    Record.Outcome = Select.Text(11);
    Record.Winner = int(Select.Integer(12));
    Record.Rounds = int(Select.Integer(13));
    Record.FaultTeam = int(Select.Integer(14));
    Record.Fault = Select.Text(15);
    Record.Replay = Select.Text(16);
    Record.Error = Select.Text(17);
    Match.Tries = int(Select.Integer(18));
    Record.Sandbox = Select.Text(19);
    Matches.push_back(std::move(Match));
  }
  return Matches;
}

void TTournamentDb::RecordPlan(const std::vector<TMatchRecord>& Matches) {
  TTransaction Transaction([this](const char* Sql) { Execute(Sql); });
  for (const TMatchRecord& Match : Matches) {
    const int64_t Team1 = RegisterInTransaction(Match.Team1);
    const int64_t Team2 = RegisterInTransaction(Match.Team2);
    TStatement Insert(FDb,
                      (std::string("INSERT OR REPLACE INTO planned (") + KeyColumns +
                       ", replay) VALUES (?, ?, ?, ?, ?, ?)")
                          .c_str(),
                      FFile);
    BindKey(Insert, Team1, Team2, Match).EmptyAsNull().Bind(6, Match.Replay).Step();
  }
  Transaction.Commit();
}

std::optional<TMatchRecord> TTournamentDb::PlannedMatch(const TMatchRecord& Record) const {
  if (!FPlans) return std::nullopt;
  TStatement Select(FDb,
                    "SELECT a.name, b.name, p.replay FROM planned p "
                    "JOIN players a ON a.id = p.team1 JOIN players b ON b.id = p.team2 "
                    "WHERE a.file = ? AND a.hash = ? AND b.file = ? AND b.hash = ? AND "
                    "p.army1 = ? AND p.army2 = ? AND p.map = ?",
                    FFile);
  Select.Bind(1, Record.Team1.File).Bind(2, Record.Team1.Hash).Bind(3, Record.Team2.File);
  Select.Bind(4, Record.Team2.Hash).Bind(5, Record.Army1).Bind(6, Record.Army2);
  Select.Bind(7, Record.Map);
  if (!Select.Step()) return std::nullopt;
  TMatchRecord Planned;
  Planned.Team1 = {Record.Team1.File, Select.Text(0), Record.Team1.Hash};
  Planned.Team2 = {Record.Team2.File, Select.Text(1), Record.Team2.Hash};
  Planned.Army1 = Record.Army1;
  Planned.Army2 = Record.Army2;
  Planned.Map = Record.Map;
  Planned.Replay = Select.Text(2);
  return Planned;
}

bool TTournamentDb::Knows(const TEntrant& Entrant) const {
  TStatement Select(FDb, "SELECT count(*) FROM players WHERE file = ? AND hash = ?", FFile);
  Select.Bind(1, Entrant.File).Bind(2, Entrant.Hash);
  return Select.Step() && Select.Integer(0) > 0;
}

std::string TTournamentDb::SigningKey() {
  if (const std::optional<std::string> Key = StoredSigningKey()) return *Key;
  TTransaction Transaction([this](const char* Sql) { Execute(Sql); });
  // Another plan on the same database may have made one meanwhile; the first one stays.
  TStatement(FDb, "INSERT OR IGNORE INTO signing_key (id, key) VALUES (1, ?)", FFile)
      .Bind(1, NewSigningKey())
      .Step();
  Transaction.Commit();
  return StoredSigningKey().value();
}

std::optional<std::string> TTournamentDb::StoredSigningKey() const {
  if (!FPlans) return std::nullopt;
  TStatement Select(FDb, "SELECT key FROM signing_key WHERE id = 1", FFile);
  if (!Select.Step()) return std::nullopt;
  return Select.Text(0);
}
