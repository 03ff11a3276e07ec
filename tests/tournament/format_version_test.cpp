// The format versions of what a tournament leaves on disk: the database's PRAGMA user_version and
// the version in each result file. Files from before the versions were recorded (version 0) are
// read as they are, a database is migrated in place, and a later version is refused by name.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "tests/tournament/uTournamentFixture.h"
#include "tournament/uMatchRunner.h"
#include "tournament/uTournamentDb.h"

namespace {

// Reads the version through plain SQLite, opened read-only, so that looking can neither migrate
// the database nor create a missing one as opening it for writing might. Without a row the answer
// is -1, which no test expects.
int64_t UserVersion(const std::filesystem::path& Db) {
  sqlite3* Handle = nullptr;
  sqlite3_open_v2(Db.c_str(), &Handle, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* Query = nullptr;
  sqlite3_prepare_v2(Handle, "PRAGMA user_version", -1, &Query, nullptr);
  const int64_t Version = sqlite3_step(Query) == SQLITE_ROW ? sqlite3_column_int64(Query, 0) : -1;
  // The statement goes first: sqlite3_close refuses a connection that still has an unfinalized
  // statement.
  sqlite3_finalize(Query);
  sqlite3_close(Handle);
  return Version;
}

void SetUserVersion(const std::filesystem::path& Db, int64_t Version) {
  sqlite3* Handle = nullptr;
  sqlite3_open(Db.c_str(), &Handle);
  sqlite3_exec(Handle, ("PRAGMA user_version=" + std::to_string(Version)).c_str(), nullptr, nullptr,
               nullptr);
  sqlite3_close(Handle);
}

// A complete, valid result. The tests below change single fields of it and compare whole records,
// so what they expect follows from what is set here.
TMatchRecord AResult() {
  TMatchRecord Record;
  Record.Team1 = {"a.dll", "a", std::string(64, 'a')};
  Record.Team2 = {"b.dll", "b", std::string(64, 'b')};
  Record.Army1 = Record.Army2 = "4,1,2";
  Record.Map = StandardMap;
  Record.Outcome = "finished";
  Record.Winner = 1;
  Record.Sandbox = "full";
  return Record;
}

// Runs one statement on the database as an older arena-tournament would have.
void Execute(const std::filesystem::path& Db, const char* Sql) {
  sqlite3* Handle = nullptr;
  sqlite3_open(Db.c_str(), &Handle);
  // A failed ASSERT leaves only this function; the test that called it runs on.
  ASSERT_EQ(sqlite3_exec(Handle, Sql, nullptr, nullptr, nullptr), SQLITE_OK) << Sql;
  sqlite3_close(Handle);
}

TEST(FormatVersion, ANewDatabaseRecordsItsVersion) {
  TScratchFolder Scratch;
  // The unnamed object is gone at the end of the statement, before UserVersion opens the file for
  // itself.
  TTournamentDb(Scratch / "t.sqlite", TTournamentDb::TMode::Write);
  EXPECT_EQ(UserVersion(Scratch / "t.sqlite"), TournamentDbVersion);
}

TEST(FormatVersion, ADatabaseOfVersionZeroKeepsItsResultsAndIsMigrated) {
  TScratchFolder Scratch;
  const auto Db = Scratch / "t.sqlite";
  TTournamentDb(Db, TTournamentDb::TMode::Write).Store(AResult());
  // Only the number goes back to 0 here; the tables keep the layout that the line above gave them.
  SetUserVersion(Db, 0);
  // Reading has to come before writing: the Write open below migrates the file, after which
  // nothing of version 0 would be left to read.
  EXPECT_EQ(TTournamentDb(Db, TTournamentDb::TMode::Read).Matches().size(), 1u)
      << "a version 0 database is read as it is";
  EXPECT_EQ(TTournamentDb(Db, TTournamentDb::TMode::Write).Played().size(), 1u)
      << "a tournament of version 0 resumes with what it played";
  EXPECT_EQ(UserVersion(Db), TournamentDbVersion) << "and is migrated in place";
}

// A database of version 3 has no sandbox level: its matches keep theirs unknown, new ones have it.
TEST(FormatVersion, ADatabaseOfVersionThreeResumesAndLearnsTheSandboxLevel) {
  TScratchFolder Scratch;
  const auto Db = Scratch / "t.sqlite";
  TTournamentDb(Db, TTournamentDb::TMode::Write).Store(AResult());
  // Layout and number are both set back. With the number alone, the "full" stored above would
  // still be in its column.
  Execute(Db, "ALTER TABLE matches DROP COLUMN sandbox");
  SetUserVersion(Db, 3);
  TMatchRecord Unknown = AResult();
  // The stored level went with the column, so the match is expected back with an empty Sandbox,
  // not with "full".
  Unknown.Sandbox.clear();
  EXPECT_EQ(TTournamentDb(Db, TTournamentDb::TMode::Read).Matches().at(0).Record, Unknown)
      << "read as it is, the sandbox unknown";
  // Kept open under a name, because the same object has to resume, store and list.
  TTournamentDb Resumed(Db, TTournamentDb::TMode::Write);
  EXPECT_EQ(Resumed.Played().size(), 1u) << "a tournament of version 3 resumes";
  TMatchRecord Next = AResult();
  // Other armies make this a different match from the stored one, and "partial" tells its level
  // from the "full" of AResult.
  Next.Army1 = Next.Army2 = "1,0,0";
  Next.Sandbox = "partial";
  Resumed.Store(Next);
  const std::vector<TStoredMatch> Matches = Resumed.Matches();
  // ASSERT, not EXPECT, since the lines below index both matches and would read past the end of a
  // shorter list.
  ASSERT_EQ(Matches.size(), 2u);
  EXPECT_EQ(Matches[0].Record, Unknown);
  EXPECT_EQ(Matches[1].Record, Next) << "a new match keeps its sandbox level";
  EXPECT_EQ(UserVersion(Db), TournamentDbVersion);
}

TEST(FormatVersion, ALaterDatabaseIsRefusedAndLeftAsItWas) {
  for (const auto Mode : {TTournamentDb::TMode::Read, TTournamentDb::TMode::Write}) {
    TScratchFolder Scratch;
    const auto Db = Scratch / "t.sqlite";
    TTournamentDb(Db, TTournamentDb::TMode::Write);
    // The database is made at the current version first and then raised by one, the nearest
    // version that has to be refused.
    SetUserVersion(Db, TournamentDbVersion + 1);
    try {
      TTournamentDb(Db, Mode);
      // Reached only if the constructor did not throw. The message is then checked for the version
      // found in the file, not the one supported.
      ADD_FAILURE() << "a database of a later version is refused";
    } catch (const ETournamentInput& Error) {
      EXPECT_NE(std::string(Error.what())
                    .find("format version " + std::to_string(TournamentDbVersion + 1)),
                std::string::npos)
          << Error.what();
    }
    // The raised number must survive the Write open as well, so a refusal comes before any change
    // to the version.
    EXPECT_EQ(UserVersion(Db), TournamentDbVersion + 1);
  }
}

TEST(FormatVersion, ResultFilesOfEachVersion) {
  TScratchFolder Scratch;
  const auto File = Scratch / "r.json";
  WriteResultFile(File, AResult(), "");
  const nlohmann::json Written = nlohmann::json::parse(ReadFile(File));
  // The default of -1 turns a missing field into a failed comparison instead of an exception.
  EXPECT_EQ(Written.value("format_version", -1), ResultFileVersion)
      << "a result file records its version";
  // The file as written with its version replaced by Version; null removes it (version 0).
  const auto WithVersion = [&](const nlohmann::json& Version) {
    nlohmann::json Text = Written;
    if (Version.is_null())
      Text.erase("format_version");
    else
      Text["format_version"] = Version;
    return Text.dump();
  };
  const struct {
    // Held as JSON so that a case can be a number, a string or null. The version after the current
    // one, a string and a negative number are all refused.
    nlohmann::json Version;
    bool Read;
  } Cases[] = {{ResultFileVersion, true},
               {nullptr, true},
               {ResultFileVersion + 1, false},
               {"one", false},
               {-1, false}};
  for (const auto& Case : Cases) {
    WriteFile(File, WithVersion(Case.Version));
    if (Case.Read)
      EXPECT_EQ(ReadResultFile(File).Record, AResult()) << Case.Version;
    else
      EXPECT_THROW(ReadResultFile(File), ETournamentInput) << Case.Version;
  }
  // Versions before 3 had no sandbox level: unknown.
  nlohmann::json Older = Written;
  Older["format_version"] = 2;
  // Lowering the version alone would leave "full" in the file, so the field is taken out too.
  Older.erase("sandbox");
  WriteFile(File, Older.dump());
  TMatchRecord Unknown = AResult();
  Unknown.Sandbox.clear();
  EXPECT_EQ(ReadResultFile(File).Record, Unknown);
}

}  // namespace
