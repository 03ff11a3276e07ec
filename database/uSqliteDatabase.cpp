/*
 * Carries out TDatabase's statements on an SQLite file. Query and Execute each prepare a
 * TStatement, bind its parameters and step it to the end, while Script hands its text to
 * sqlite3_exec; all of them fill in the dialect's words first and report failures as EDatabase.
 * The constructor's order matters: the file is read and checked before any setting that could
 * write to it.
 */
#include "database/uSqliteDatabase.h"

#include <sqlite3.h>

namespace {

int OpenFlags(TSqliteAccess Access) {
  switch (Access) {
    case TSqliteAccess::Create:
      return SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    case TSqliteAccess::Existing:
      return SQLITE_OPEN_READWRITE;
    case TSqliteAccess::ReadOnly:
      return SQLITE_OPEN_READONLY;
  }
  // Reached only by a value outside the enumeration, which gets the access that can change least.
  return SQLITE_OPEN_READONLY;
}

class TSqliteDatabase final : public TDatabase {
 public:
  TSqliteDatabase(const std::filesystem::path& File, TSqliteAccess Access,
                  const TSqliteCheck& Check)
      : FName(File.string()) {
    // NOMUTEX drops SQLite's own lock on the connection, so callers must keep to one thread at a
    // time.
    if (sqlite3_open_v2(FName.c_str(), &FDb, OpenFlags(Access) | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
      // A failed open usually still leaves a handle, which holds the reason and has to be closed
      // after the reason is copied.
      const std::string Message = FDb ? sqlite3_errmsg(FDb) : "out of memory";
      sqlite3_close(FDb);
      throw EDatabase("cannot open the database '" + FName + "': " + Message);
    }
    // In milliseconds, and set before the first statement so that even the reading of the schema
    // waits for a lock.
    sqlite3_busy_timeout(FDb, 30000);
    try {
      // Reading the schema first tells a file that is no database from one that is, before
      // anything is written to it.
      Script("SELECT count(*) FROM sqlite_master");
      // Must come before the switch to WAL, which is stored in the file and would alter a database
      // that Check refuses.
      if (Check) Check(*this);
      if (Access != TSqliteAccess::ReadOnly)
        Script("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL");
      Script("PRAGMA foreign_keys=ON");
    } catch (...) {
      // The destructor does not run for an object whose constructor throws, so the handle is
      // closed here.
      sqlite3_close(FDb);
      throw;
    }
  }
  ~TSqliteDatabase() override { sqlite3_close(FDb); }

  std::vector<TRow> Query(const std::string& Sql, const std::vector<TValue>& Params) override {
    TStatement Statement(*this, Sql, Params);
    std::vector<TRow> Rows;
    while (Statement.Step())
      Rows.push_back(Statement.Row());
    return Rows;
  }

  int64_t Execute(const std::string& Sql, const std::vector<TValue>& Params) override {
    TStatement Statement(*this, Sql, Params);
    // Rows the statement returns are dropped, but it must still be stepped until it is done.
    while (Statement.Step()) {
    }
    return sqlite3_changes64(FDb);
  }

  void Script(const std::string& Sql) override {
    char* Message = nullptr;
    if (sqlite3_exec(FDb, InDialect(Sql, TDialect::SQLite).c_str(), nullptr, nullptr, &Message) !=
        SQLITE_OK) {
      // The text is copied first because sqlite3_exec allocates the message and the caller has to
      // free it.
      const std::string Text = Message ? Message : sqlite3_errmsg(FDb);
      sqlite3_free(Message);
      throw EDatabase("the database '" + FName + "': " + Text);
    }
  }

  void BeginWrite() override { Script("BEGIN IMMEDIATE"); }
  bool ReadOnly() override { return sqlite3_db_readonly(FDb, "main") == 1; }
  TDialect Dialect() const override { return TDialect::SQLite; }
  const std::string& Name() const override { return FName; }

 private:
  // One prepared statement with its parameters bound, finalised when it goes out of scope.
  class TStatement {
   public:
    TStatement(TSqliteDatabase& Db, const std::string& Sql, const std::vector<TValue>& Params)
        : FOwner(Db) {
      const std::string Text = InDialect(Sql, TDialect::SQLite);
      if (sqlite3_prepare_v2(Db.FDb, Text.c_str(), int(Text.size()), &FStatement, nullptr) !=
          SQLITE_OK)
        Fail();
      // SQLite numbers parameters from 1, so Params[0] is bound at index 1.
      for (size_t I = 0; I < Params.size(); ++I)
        Bind(int(I) + 1, Params[I]);
    }
    ~TStatement() { sqlite3_finalize(FStatement); }
    TStatement(const TStatement&) = delete;
    TStatement& operator=(const TStatement&) = delete;

    // True while a row is ready to be read by Row, false once the statement is done; any other
    // status raises EDatabase.
    bool Step() {
      const int Status = sqlite3_step(FStatement);
      if (Status == SQLITE_ROW) return true;
      if (Status != SQLITE_DONE) Fail();
      return false;
    }

    TRow Row() const {
      std::vector<std::optional<std::string>> Columns;
      for (int C = 0; C < sqlite3_column_count(FStatement); ++C) {
        // The type is asked before the value is fetched, since fetching may convert it: an integer
        // 5 is read as the text "5".
        if (sqlite3_column_type(FStatement, C) == SQLITE_NULL) {
          Columns.emplace_back();
          continue;
        }
        // An empty value comes back as a null pointer, replaced below by "" with length 0. The
        // length is asked after the fetch, so it fits the converted bytes.
        const auto* Bytes = static_cast<const char*>(sqlite3_column_blob(FStatement, C));
        Columns.emplace_back(
            std::string(Bytes ? Bytes : "", size_t(sqlite3_column_bytes(FStatement, C))));
      }
      return TRow(std::move(Columns));
    }

   private:
    // SQLITE_TRANSIENT makes SQLite copy text and blobs, so the bound values need not outlive the
    // call. Text and TBlob are bound apart because SQLite stores and compares them as different
    // types.
    void Bind(int Index, const TValue& Value) {
      int Status = SQLITE_OK;
      if (std::holds_alternative<std::nullptr_t>(Value))
        Status = sqlite3_bind_null(FStatement, Index);
      else if (const auto* Number = std::get_if<int64_t>(&Value))
        Status = sqlite3_bind_int64(FStatement, Index, *Number);
      else if (const auto* Real = std::get_if<double>(&Value))
        Status = sqlite3_bind_double(FStatement, Index, *Real);
      else if (const auto* Text = std::get_if<std::string>(&Value))
        Status = sqlite3_bind_text64(FStatement, Index, Text->data(), Text->size(),
                                     SQLITE_TRANSIENT, SQLITE_UTF8);
      else
        Status = sqlite3_bind_blob64(FStatement, Index, std::get<TBlob>(Value).Bytes.data(),
                                     std::get<TBlob>(Value).Bytes.size(), SQLITE_TRANSIENT);
      if (Status != SQLITE_OK) Fail();
    }
    [[noreturn]] void Fail() const {
      throw EDatabase("the database '" + FOwner.FName + "': " + sqlite3_errmsg(FOwner.FDb));
    }
    TSqliteDatabase& FOwner;
    sqlite3_stmt* FStatement = nullptr;
  };

  sqlite3* FDb = nullptr;
  std::string FName;
};

}  // namespace

std::unique_ptr<TDatabase> OpenSqlite(const std::filesystem::path& File, TSqliteAccess Access,
                                      const TSqliteCheck& Check) {
  std::error_code Error;
  // Gives a missing file a plain message before SQLite is asked. With Error passed, a failed
  // look-up does not throw but counts as missing.
  if (Access != TSqliteAccess::Create && !std::filesystem::exists(File, Error))
    throw EDatabase("no such database: '" + File.string() + "'");
  return std::make_unique<TSqliteDatabase>(File, Access, Check);
}
