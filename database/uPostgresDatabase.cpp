/*
 * Carries out TDatabase's portable statements through libpq on one connection, opened in the
 * constructor and closed in the destructor. A statement with parameters goes through InDialect,
 * Numbered and PQexecParams, and Query copies the result into rows of text, decoding binary
 * columns from hex. Scripts go through PQexec instead. Both ways end in Check, which turns a
 * failed status into EDatabase.
 */
#include "database/uPostgresDatabase.h"

#include <libpq-fe.h>

namespace {

// The object id of the built-in bytea type, compared with what PQftype answers for a column.
constexpr unsigned ByteaType = 17;

// '?' placeholders become $1, $2, ... outside quoted text.
std::string Numbered(const std::string& Sql) {
  std::string Text;
  int Next = 1;
  char Quote = 0;
  for (const char C : Sql) {
    // Within quotes only the same quote character ends the text; a doubled one closes it and at
    // once reopens it. So "a = ? AND b = '?'" becomes "a = $1 AND b = '?'".
    if (Quote) {
      if (C == Quote) Quote = 0;
    } else if (C == '\'' || C == '"') {
      Quote = C;
    } else if (C == '?') {
      Text += '$' + std::to_string(Next++);
      continue;
    }
    Text += C;
  }
  return Text;
}

int HexDigit(char C) {
  if (C >= '0' && C <= '9') return C - '0';
  if (C >= 'a' && C <= 'f') return C - 'a' + 10;
  if (C >= 'A' && C <= 'F') return C - 'A' + 10;
  return -1;
}

// bytea's text form: "\x" and two hex digits a byte.
std::string FromHex(const char* Text, size_t Length) {
  std::string Bytes;
  if (Length < 2 || Text[0] != '\\' || Text[1] != 'x')
    throw EDatabase("binary data in a form this program does not read");
  // For "\x4a6f" the pairs give 4 * 16 + 10 = 74 and 6 * 16 + 15 = 111, the bytes "Jo"; "\x" alone
  // gives an empty string.
  for (size_t I = 2; I + 1 < Length; I += 2) {
    const int High = HexDigit(Text[I]), Low = HexDigit(Text[I + 1]);
    if (High < 0 || Low < 0) throw EDatabase("binary data with a digit that is no hex digit");
    Bytes += char(High * 16 + Low);
  }
  return Bytes;
}

// A password named in the address would sit on a command line, in a unit file and in the
// process list; libpq's environment, service file and password file are where it belongs.
void RefusePassword(const std::string& Address) {
  char* Problem = nullptr;
  // Parsing neither connects nor fills in defaults, so a password from the environment is not
  // mistaken for one in the address.
  PQconninfoOption* Options = PQconninfoParse(Address.c_str(), &Problem);
  if (!Options) {
    const std::string Message = Problem ? Problem : "out of memory";
    PQfreemem(Problem);
    throw EDatabase("the PostgreSQL address cannot be read: " + Message);
  }
  bool HasPassword = false;
  // An empty password counts as none. The refusal waits until the list is freed, since throwing
  // here would leak it.
  for (PQconninfoOption* Option = Options; Option->keyword; ++Option)
    if (std::string(Option->keyword) == "password" && Option->val && *Option->val)
      HasPassword = true;
  PQconninfoFree(Options);
  if (HasPassword)
    throw EDatabase(
        "the PostgreSQL address holds a password; give it in ~/.pgpass, PGPASSFILE or a "
        "service file instead");
}

class TPostgresDatabase final : public TDatabase {
 public:
  explicit TPostgresDatabase(const std::string& Address) {
    RefusePassword(Address);
    FConnection = PQconnectdb(Address.c_str());
    if (!FConnection || PQstatus(FConnection) != CONNECTION_OK) {
      // The message belongs to the connection, so it is copied before PQfinish frees it.
      const std::string Message = FConnection ? PQerrorMessage(FConnection) : "out of memory";
      PQfinish(FConnection);
      throw EDatabase("cannot connect to PostgreSQL: " + Trimmed(Message));
    }
    FName = std::string("PostgreSQL database '") + PQdb(FConnection) + "' on " +
            (PQhost(FConnection) ? PQhost(FConnection) : "the local socket");
    // Silences notices, such as the one CREATE TABLE IF NOT EXISTS gives for a table already
    // there, which libpq prints to stderr by default.
    Script("SET client_min_messages = warning");
  }
  ~TPostgresDatabase() override { PQfinish(FConnection); }

  std::vector<TRow> Query(const std::string& Sql, const std::vector<TValue>& Params) override {
    TResult Result(Run(Sql, Params));
    std::vector<TRow> Rows;
    const int Count = PQntuples(Result.Get()), Columns = PQnfields(Result.Get());
    for (int R = 0; R < Count; ++R) {
      std::vector<std::optional<std::string>> Row;
      for (int C = 0; C < Columns; ++C) {
        // PQgetvalue gives an empty string for NULL as well; this test alone keeps the two apart.
        if (PQgetisnull(Result.Get(), R, C)) {
          Row.emplace_back();
          continue;
        }
        const char* Value = PQgetvalue(Result.Get(), R, C);
        const size_t Length = size_t(PQgetlength(Result.Get(), R, C));
        Row.emplace_back(PQftype(Result.Get(), C) == ByteaType ? FromHex(Value, Length)
                                                               : std::string(Value, Length));
      }
      Rows.emplace_back(std::move(Row));
    }
    return Rows;
  }

  int64_t Execute(const std::string& Sql, const std::vector<TValue>& Params) override {
    TResult Result(Run(Sql, Params));
    const std::string Changed = PQcmdTuples(Result.Get());
    // Statements without a row count, such as CREATE TABLE, give an empty string, on which
    // std::stoll would throw.
    return Changed.empty() ? 0 : std::stoll(Changed);
  }

  void Script(const std::string& Sql) override {
    // PQexec accepts several statements in one string, which PQexecParams does not.
    TResult Result(PQexec(FConnection, InDialect(Sql, TDialect::PostgreSQL).c_str()));
    Check(Result.Get());
  }

  void BeginWrite() override { Script("BEGIN"); }
  bool ReadOnly() override { return Query("SHOW transaction_read_only", {}).at(0).Text(0) == "on"; }
  TDialect Dialect() const override { return TDialect::PostgreSQL; }
  const std::string& Name() const override { return FName; }

 private:
  // Owns a result and clears it on every way out of a scope, exceptions included.
  class TResult {
   public:
    explicit TResult(PGresult* Result) : FResult(Result) {}
    ~TResult() { PQclear(FResult); }
    TResult(const TResult&) = delete;
    TResult& operator=(const TResult&) = delete;
    PGresult* Get() const { return FResult; }

   private:
    PGresult* FResult;
  };

  static std::string Trimmed(std::string Text) {
    while (!Text.empty() && (Text.back() == '\n' || Text.back() == ' '))
      Text.pop_back();
    return Text;
  }

  // Answers a checked result that the caller must clear, which Query and Execute do by wrapping it
  // in TResult.
  PGresult* Run(const std::string& Sql, const std::vector<TValue>& Params) {
    std::vector<std::string> Texts(Params.size());
    // These point into Texts, which is sized beforehand so that its strings never move. An entry
    // left null is sent as NULL.
    std::vector<const char*> Values(Params.size(), nullptr);
    std::vector<int> Lengths(Params.size(), 0), Formats(Params.size(), 0);
    for (size_t I = 0; I < Params.size(); ++I) {
      const TValue& Value = Params[I];
      if (std::holds_alternative<std::nullptr_t>(Value)) continue;
      if (const auto* Number = std::get_if<int64_t>(&Value))
        Texts[I] = std::to_string(*Number);
      else if (const auto* Real = std::get_if<double>(&Value))
        Texts[I] = std::to_string(*Real);
      else if (const auto* Text = std::get_if<std::string>(&Value))
        Texts[I] = *Text;
      else {
        Texts[I] = std::get<TBlob>(Value).Bytes;
        // Format 1 sends the bytes as they are, with their length; the others go as text.
        Formats[I] = 1;
      }
      Values[I] = Texts[I].data();
      Lengths[I] = int(Texts[I].size());
    }
    const std::string Text = Numbered(InDialect(Sql, TDialect::PostgreSQL));
    PGresult* Result = PQexecParams(FConnection, Text.c_str(), int(Params.size()), nullptr,
                                    Values.data(), Lengths.data(), Formats.data(), 0);
    try {
      Check(Result);
    } catch (...) {
      // No TResult holds the result yet, so a failed one is cleared here.
      PQclear(Result);
      throw;
    }
    return Result;
  }

  // Leaves the result to its owner. A null result, as when memory runs out, has a failed status
  // too, and its reason is then read from the connection.
  void Check(PGresult* Result) const {
    const ExecStatusType Status = PQresultStatus(Result);
    if (Status == PGRES_COMMAND_OK || Status == PGRES_TUPLES_OK) return;
    const std::string Message = Result ? PQresultErrorMessage(Result) : PQerrorMessage(FConnection);
    throw EDatabase("the " + FName + ": " + Trimmed(Message));
  }

  PGconn* FConnection = nullptr;
  std::string FName;
};

}  // namespace

std::unique_ptr<TDatabase> OpenPostgres(const std::string& Address) {
  return std::make_unique<TPostgresDatabase>(Address);
}
