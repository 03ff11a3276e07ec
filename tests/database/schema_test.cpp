// Schemas that migrate step by step, with their version in the table schema_version or in the
// SQLite file's header (PRAGMA user_version), and steps that look before they change.
#include <gtest/gtest.h>

#include "database/uSchema.h"
#include "database/uSqliteDatabase.h"
#include "tests/support/uScratchFolder.h"

namespace {

// The tests run one two-step schema against a fresh SQLite file in a scratch folder, mostly once
// for each place a version can be kept. MigrateSchema runs the steps the stored version lacks and
// returns the version it found, while StoredVersion reads what is there now. The name lookup in
// sqlite_master shows whether a table was really created or undone.
bool HasTable(TDatabase& Db, const std::string& Name) {
  return Db.Query("SELECT count(*) FROM sqlite_master WHERE name = ?", {Name}).at(0).Integer(0) > 0;
}

// Two steps: a table, then a column that databases of another line of programs already have.
TSchema NotesSchema(TVersionKept Kept) {
  // A version is the number of steps taken, so a complete database stands at 2. The first step
  // creates its table unconditionally and fails where notes exists; only the second looks before
  // it changes.
  return {"notes",
          {Scripted("CREATE TABLE notes (text TEXT)"),
           [](TDatabase& Db) {
             if (Db.Query("SELECT count(*) FROM pragma_table_info('notes') WHERE name = 'day'")
                     .at(0)
                     .Integer(0) == 0)
               Db.Script("ALTER TABLE notes ADD COLUMN day INTEGER");
           }},
          Kept};
}

const TVersionKept EachPlace[] = {TVersionKept::InTable, TVersionKept::InFileHeader};

TEST(Schema, ANewDatabaseTakesEveryStepAndKeepsItsVersionWhereTheSchemaSays) {
  for (const TVersionKept Kept : EachPlace) {
    TScratchFolder Scratch;
    const std::unique_ptr<TDatabase> Db = OpenSqlite(Scratch / "d.sqlite", TSqliteAccess::Create);
    const TSchema Schema = NotesSchema(Kept);
    EXPECT_EQ(MigrateSchema(*Db, Schema), 0);
    EXPECT_EQ(StoredVersion(*Db, Schema), 2);
    const bool InHeader = Kept == TVersionKept::InFileHeader;
    // SQLite starts user_version at 0, so 0 here shows that the header was left alone when the
    // table keeps the version.
    EXPECT_EQ(Db->Query("PRAGMA user_version").at(0).Integer(0), InHeader ? 2 : 0);
    EXPECT_EQ(HasTable(*Db, "schema_version"), !InHeader)
        << "a version in the header adds no table to the file";
    EXPECT_EQ(MigrateSchema(*Db, Schema), 2) << "and a second run finds it current";
  }
}

TEST(Schema, AStepThatLooksFirstPassesOverWhatTheDatabaseHoldsAlready) {
  TScratchFolder Scratch;
  const std::unique_ptr<TDatabase> Db = OpenSqlite(Scratch / "d.sqlite", TSqliteAccess::Create);
  // With version 1 the first step is skipped, though it would fail on the existing table. The
  // second finds day, adds nothing, and the version still moves from 1 to 2.
  Db->Script("CREATE TABLE notes (text TEXT, day INTEGER); PRAGMA user_version=1");
  EXPECT_EQ(MigrateSchema(*Db, NotesSchema(TVersionKept::InFileHeader)), 1);
  EXPECT_EQ(Db->Query("PRAGMA user_version").at(0).Integer(0), 2);
}

TEST(Schema, AVersionNoProgramOfOursWroteIsRefusedAndLeftAsItWas) {
  for (const TVersionKept Kept : EachPlace)
    for (const int Version : {3, -1}) {
      TScratchFolder Scratch;
      const std::unique_ptr<TDatabase> Db = OpenSqlite(Scratch / "d.sqlite", TSqliteAccess::Create);
      const TSchema Schema = NotesSchema(Kept);
      MigrateSchema(*Db, Schema);
      if (Kept == TVersionKept::InFileHeader)
        Db->Script("PRAGMA user_version=" + std::to_string(Version));
      else
        Db->Execute("UPDATE schema_version SET version = ?", {int64_t(Version)});
      EXPECT_THROW(MigrateSchema(*Db, Schema), EDatabase) << Version;
      EXPECT_EQ(StoredVersion(*Db, Schema), Version);
    }
}

TEST(Schema, AFailingStepLeavesTheVersionBeforeIt) {
  for (const TVersionKept Kept : EachPlace) {
    TScratchFolder Scratch;
    const std::unique_ptr<TDatabase> Db = OpenSqlite(Scratch / "d.sqlite", TSqliteAccess::Create);
    TSchema Schema = NotesSchema(Kept);
    // The first statement succeeds and the second fails, so finding no table later proves a
    // rollback and not merely a step that never began. The two steps before it stay, which leaves
    // the version at 2.
    Schema.Migrations.push_back(
        Scripted("CREATE TABLE later (n INTEGER); SELECT nothing FROM nowhere"));
    EXPECT_THROW(MigrateSchema(*Db, Schema), EDatabase);
    EXPECT_EQ(StoredVersion(*Db, Schema), 2);
    EXPECT_FALSE(HasTable(*Db, "later")) << "the failed step is undone whole";
  }
}

}  // namespace
