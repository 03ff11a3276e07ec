// One way to speak SQL to either database the programs keep their data in: SQLite, embedded, for
// one machine, and PostgreSQL for many. Statements are written once with '?' placeholders in
// the SQL both understand; the few words that differ (an identity key, binary data, the clock)
// are spelled as {id}, {blob}, {now} and {skip_locked} and filled in for the database at hand.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

// A database that cannot be opened or refused a statement; the message names the database.
class EDatabase : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Bytes stored as binary data rather than text.
struct TBlob {
  std::string Bytes;
};

using TValue = std::variant<std::nullptr_t, int64_t, double, std::string, TBlob>;

// One row of a result: each column as text (binary data as its bytes), or nothing for NULL.
class TRow {
 public:
  explicit TRow(std::vector<std::optional<std::string>> Columns) : FColumns(std::move(Columns)) {}
  bool IsNull(size_t Column) const { return !FColumns.at(Column); }
  std::string Text(size_t Column) const { return FColumns.at(Column).value_or(""); }
  int64_t Integer(size_t Column) const;
  double Real(size_t Column) const;

 private:
  std::vector<std::optional<std::string>> FColumns;
};

enum class TDialect { SQLite, PostgreSQL };

// One connection; used by one thread at a time.
class TDatabase {
 public:
  virtual ~TDatabase() = default;
  TDatabase() = default;
  TDatabase(const TDatabase&) = delete;
  TDatabase& operator=(const TDatabase&) = delete;

  // Runs one statement with its parameters and answers its rows. Raises EDatabase.
  virtual std::vector<TRow> Query(const std::string& Sql,
                                  const std::vector<TValue>& Params = {}) = 0;
  // Runs one statement and answers how many rows it changed.
  virtual int64_t Execute(const std::string& Sql, const std::vector<TValue>& Params = {}) = 0;
  // Runs statements separated by ';', without parameters.
  virtual void Script(const std::string& Sql) = 0;
  // Starts a transaction that takes its write lock at once, so that two writers never both read
  // and then both write.
  virtual void BeginWrite() = 0;
  // Whether nothing can be written through the connection: an SQLite file opened to read, or one
  // this user may only read; a PostgreSQL server that is a standby.
  virtual bool ReadOnly() = 0;
  virtual TDialect Dialect() const = 0;
  // What the database is, for messages: the file, or the server without its password.
  virtual const std::string& Name() const = 0;
};

// "postgresql://..." or "postgres://..." (or a libpq "service=..." line) opens PostgreSQL, with
// the password, if any, from libpq's environment, service file or password file; anything else
// is an SQLite file, created when Create is true.
std::unique_ptr<TDatabase> OpenDatabase(const std::string& Where, bool Create);
bool IsPostgresAddress(const std::string& Where);

// The statement's portable words filled in for Dialect.
std::string InDialect(const std::string& Sql, TDialect Dialect);

// Commits when Commit is called, rolls back when it goes out of scope without.
class TTransaction {
 public:
  explicit TTransaction(TDatabase& Db);
  ~TTransaction();
  TTransaction(const TTransaction&) = delete;
  TTransaction& operator=(const TTransaction&) = delete;
  void Commit();

 private:
  TDatabase& FDb;
  bool FDone = false;
};
