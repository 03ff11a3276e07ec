// An SQLite file opened to create, to write or to read: what each may do to it, and a check that
// refuses a file before anything is written to it, WAL included.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "database/uSqliteDatabase.h"
#include "tests/support/uScratchFolder.h"

namespace {

// Each test opens a scratch file through OpenSqlite and judges it from two sides: by the error
// text that Message catches, and by the file itself, through its bytes, its journal mode or its
// mere existence. MakeNotes prepares the file and must leave it closed and out of WAL, because the
// tests take a switch to WAL as the sign that an open has written to it.
std::string BytesOf(const std::filesystem::path& File) {
  std::ifstream Stream(File, std::ios::binary);
  std::ostringstream Bytes;
  Bytes << Stream.rdbuf();
  return Bytes.str();
}

// A database as another program leaves it: one table, the rollback journal, closed.
void MakeNotes(const std::filesystem::path& File) {
  // The temporary database closes at the end of each statement, so the second open finds the file
  // free.
  OpenSqlite(File, TSqliteAccess::Create)->Script("CREATE TABLE notes (text TEXT)");
  // Opening to write switches the file to WAL, and that mode persists in the file, so it is set
  // back here. Without this the read-only row would read "wal" instead of "delete".
  OpenSqlite(File, TSqliteAccess::Existing)->Script("PRAGMA journal_mode=DELETE");
}

// An empty result means that the action finished without an EDatabase; an exception of another
// type passes through and fails the test.
std::string Message(const std::function<void()>& Action) {
  try {
    Action();
  } catch (const EDatabase& Error) {
    return Error.what();
  }
  return "";
}

TEST(SqliteDatabase, EachAccessOpensWhatItMay) {
  const struct {
    TSqliteAccess Access;
    bool Exists;
    const char* Refusal;  // empty when it opens
    bool Writes;
  } Cases[] = {
      {TSqliteAccess::Create, false, "", true},
      {TSqliteAccess::Create, true, "", true},
      {TSqliteAccess::Existing, false, "no such database", false},
      {TSqliteAccess::Existing, true, "", true},
      {TSqliteAccess::ReadOnly, false, "no such database", false},
      {TSqliteAccess::ReadOnly, true, "", false},
  };
  for (const auto& Case : Cases) {
    TScratchFolder Scratch;
    const auto File = Scratch / "d.sqlite";
    if (Case.Exists) MakeNotes(File);
    // When OpenSqlite throws, the checks inside are skipped and the refusal comes out as the text.
    // They run only for the rows that open.
    const std::string Refusal = Message([&] {
      const std::unique_ptr<TDatabase> Db = OpenSqlite(File, Case.Access);
      EXPECT_EQ(Db->ReadOnly(), !Case.Writes) << int(Case.Access);
      EXPECT_EQ(Message([&] { Db->Script("CREATE TABLE more (n INTEGER)"); }).empty(), Case.Writes)
          << int(Case.Access) << " writes only when opened to";
      EXPECT_EQ(Db->Query("PRAGMA journal_mode").at(0).Text(0), Case.Writes ? "wal" : "delete")
          << int(Case.Access) << ": a writer switches to WAL, a reader never";
    });
    EXPECT_NE(Refusal.find(Case.Refusal), std::string::npos) << Refusal;
    // An empty Refusal marks a row that opens. A missing file must therefore exist afterwards for
    // Create, and still be missing for Existing and ReadOnly.
    EXPECT_EQ(std::filesystem::exists(File), Case.Exists || Case.Refusal[0] == 0)
        << int(Case.Access) << " makes a missing file only to create it";
  }
}

TEST(SqliteDatabase, ACheckRefusesAFileBeforeAnythingIsWrittenToIt) {
  TScratchFolder Scratch;
  const auto File = Scratch / "notes.sqlite";
  MakeNotes(File);
  const std::string Before = BytesOf(File);
  // The check refuses by throwing, and its message must come out of OpenSqlite unchanged.
  const auto Refuse = [](TDatabase& Db) {
    if (Db.Query("SELECT count(*) FROM sqlite_master WHERE name = 'notes'").at(0).Integer(0))
      throw EDatabase("the database '" + Db.Name() + "' holds notes");
  };
  for (const TSqliteAccess Access : {TSqliteAccess::Create, TSqliteAccess::Existing})
    EXPECT_EQ(Message([&] { OpenSqlite(File, Access, Refuse); }),
              "the database '" + File.string() + "' holds notes");
  EXPECT_EQ(BytesOf(File), Before) << "the file is as it was";
  EXPECT_FALSE(std::filesystem::exists(File.string() + "-wal")) << "and not switched to WAL";
  // The flag proves that the check was called, since a file that opens would look the same if it
  // had been passed over.
  bool Checked = false;
  const std::unique_ptr<TDatabase> Db =
      OpenSqlite(File, TSqliteAccess::Existing, [&](TDatabase&) { Checked = true; });
  EXPECT_TRUE(Checked);
  EXPECT_EQ(Db->Query("PRAGMA journal_mode").at(0).Text(0), "wal")
      << "a file the check takes is switched to WAL";
}

TEST(SqliteDatabase, AFileThatIsNoDatabaseIsLeftAsItWas) {
  TScratchFolder Scratch;
  const auto File = Scratch / "garbage.sqlite";
  std::ofstream(File) << "these are no tables\n";
  // Create is included because it may make a missing file, yet must not replace one that holds
  // something else.
  for (const TSqliteAccess Access :
       {TSqliteAccess::Create, TSqliteAccess::Existing, TSqliteAccess::ReadOnly})
    EXPECT_EQ(Message([&] { OpenSqlite(File, Access); }),
              "the database '" + File.string() + "': file is not a database");
  EXPECT_EQ(BytesOf(File), "these are no tables\n");
}

}  // namespace
