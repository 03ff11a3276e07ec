/*
 * Reads and changes authors, players, versions, files and settings in the database. Changes that
 * take several statements run in one transaction, and a refusal thrown halfway leaves before
 * Commit. Versions are read through one SELECT, whose columns VersionColumns lists and
 * VersionFromRow takes by position. A version is not deleted here but marked retired, and its
 * unfinished matches are then dropped.
 */
#include "server/uServerStore.h"

#include "server/uTokens.h"

namespace {

const std::string& VersionSelect() {
  static const std::string Select =
      "SELECT " + VersionColumns("v", "p", "a") +
      " FROM versions v JOIN players p ON p.id = v.player JOIN authors a ON a.id = p.author";
  return Select;
}

int64_t AuthorId(TDatabase& Db, const std::string& Name) {
  // A removed author counts as unknown here, so removing one twice or giving one a new token is
  // refused with 404.
  const std::vector<TRow> Rows =
      Db.Query("SELECT id FROM authors WHERE name = ? AND removed = 0", {Name});
  if (Rows.empty()) throw ERefused(404, "no author named '" + Name + "'");
  return Rows.front().Integer(0);
}

// Retired versions never play: their matches not yet done are dropped.
void DropWaitingMatchesOfRetired(TDatabase& Db) {
  // The rows are found through the retired flag, so callers must set it first, in the same
  // transaction. Matches that a worker has already claimed go too.
  Db.Execute(
      "DELETE FROM matches WHERE state <> 'done' AND (team1 IN (SELECT id FROM versions WHERE "
      "retired = 1) OR team2 IN (SELECT id FROM versions WHERE retired = 1))");
}

TVersion VersionOf(const TRow& Row) {
  return VersionFromRow(Row, 0);
}

}  // namespace

// The order must stay the same as in VersionFromRow. A query with two versions in a row can list
// these 9 columns twice and read the second with First = 9.
std::string VersionColumns(const std::string& V, const std::string& P, const std::string& A) {
  return V + ".id, " + V + ".player, " + P + ".name, " + A + ".name, " + V + ".version, " + V +
         ".kind, " + V + ".hash, " + V + ".uploaded, " + V + ".retired";
}

TVersion VersionFromRow(const TRow& Row, size_t First) {
  const auto I = [&](size_t Column) { return Row.Integer(First + Column); };
  return {I(0),
          I(1),
          Row.Text(First + 2),
          Row.Text(First + 3),
          I(4),
          Row.Text(First + 5),
          Row.Text(First + 6),
          I(7),
          I(8) != 0};
}

std::optional<std::string> BadName(const std::string& Name) {
  if (Name.empty() || Name.size() > 40) return "a name has 1 to 40 characters";
  // The cast is needed because isalnum is undefined for a negative char, which a byte above 127
  // can be.
  for (const char C : Name)
    if (!std::isalnum(static_cast<unsigned char>(C)) && C != '_' && C != '-' && C != '.')
      return "a name has only letters, digits, '_', '-' and '.'";
  if (!std::isalnum(static_cast<unsigned char>(Name.front())))
    return "a name starts with a letter or a digit";
  return std::nullopt;
}

std::string AddAuthor(TDatabase& Db, const std::string& Name) {
  if (const auto Problem = BadName(Name)) throw ERefused(400, *Problem + ": '" + Name + "'");
  const std::string Token = NewToken();
  TTransaction Transaction(Db);
  // Removed authors are found too, so their names are not given out again.
  if (!Db.Query("SELECT id FROM authors WHERE name = ?", {Name}).empty())
    throw ERefused(409, "there is an author named '" + Name + "' already");
  // Only the digest is stored. The token itself is in the answer alone, and a lost one can only be
  // replaced, with ReplaceToken.
  Db.Execute("INSERT INTO authors (name, token_hash, created) VALUES (?, ?, {now})",
             {Name, TokenDigest(Token)});
  Transaction.Commit();
  return Token;
}

std::vector<TAuthor> Authors(TDatabase& Db) {
  std::vector<TAuthor> Found;
  for (const TRow& Row :
       Db.Query("SELECT a.id, a.name, a.created, a.removed, (SELECT count(*) FROM players p WHERE "
                "p.author = a.id) FROM authors a ORDER BY a.name"))
    Found.push_back(
        {Row.Integer(0), Row.Text(1), Row.Integer(2), Row.Integer(3) != 0, Row.Integer(4)});
  return Found;
}

void RemoveAuthor(TDatabase& Db, const std::string& Name) {
  TTransaction Transaction(Db);
  const int64_t Id = AuthorId(Db, Name);
  Db.Execute("UPDATE authors SET token_hash = NULL, removed = 1 WHERE id = ?", {Id});
  Db.Execute(
      "UPDATE versions SET retired = 1 WHERE player IN (SELECT id FROM players WHERE author = ?)",
      {Id});
  DropWaitingMatchesOfRetired(Db);
  Transaction.Commit();
}

std::string ReplaceToken(TDatabase& Db, const std::string& Name) {
  const std::string Token = NewToken();
  TTransaction Transaction(Db);
  Db.Execute("UPDATE authors SET token_hash = ? WHERE id = ?",
             {TokenDigest(Token), AuthorId(Db, Name)});
  Transaction.Commit();
  return Token;
}

std::optional<TAuthor> AuthorOfToken(TDatabase& Db, const std::string& Token) {
  const std::vector<TRow> Rows =
      Db.Query("SELECT id, name, created FROM authors WHERE token_hash = ? AND removed = 0",
               {TokenDigest(Token)});
  if (Rows.empty()) return std::nullopt;
  // The query already leaves out removed authors, hence false. The 0 is a fixed value, not a count
  // of the author's players.
  return TAuthor{Rows.front().Integer(0), Rows.front().Text(1), Rows.front().Integer(2), false, 0};
}

void StoreFile(TDatabase& Db, const std::string& Hash, const std::string& Bytes) {
  // The same hash means the same bytes, so storing a file again changes nothing.
  Db.Execute("INSERT INTO files (hash, bytes) VALUES (?, ?) ON CONFLICT (hash) DO NOTHING",
             {Hash, TBlob{Bytes}});
}

std::optional<std::string> FileBytes(TDatabase& Db, const std::string& Hash) {
  const std::vector<TRow> Rows = Db.Query("SELECT bytes FROM files WHERE hash = ?", {Hash});
  if (Rows.empty()) return std::nullopt;
  return Rows.front().Text(0);
}

TVersion AddVersion(TDatabase& Db, int64_t Author, const std::string& Name, const std::string& Kind,
                    const std::string& Hash) {
  TTransaction Transaction(Db);
  std::vector<TRow> Owner = Db.Query("SELECT id, author FROM players WHERE name = ?", {Name});
  if (Owner.empty()) {
    // Two uploads can both find the name free. The insert that comes second does nothing, and the
    // query after it shows who owns the name now, so another author is refused below instead of
    // failing on the UNIQUE rule.
    Db.Execute("INSERT INTO players (name, author) VALUES (?, ?) ON CONFLICT (name) DO NOTHING",
               {Name, Author});
    Owner = Db.Query("SELECT id, author FROM players WHERE name = ?", {Name});
  }
  if (Owner.front().Integer(1) != Author)
    throw ERefused(403, "the name '" + Name + "' belongs to another author");
  const int64_t Player = Owner.front().Integer(0);
  // Retired versions count too, so a number is not used twice: a new player gets 0 + 1 = 1, and
  // after versions 1 to 3 comes 4.
  const int64_t Number =
      Db.Query("SELECT coalesce(max(version), 0) + 1 FROM versions WHERE player = ?", {Player})
          .front()
          .Integer(0);
  // This must come before the insert, or it would retire the new version as well.
  Db.Execute("UPDATE versions SET retired = 1 WHERE player = ?", {Player});
  DropWaitingMatchesOfRetired(Db);
  const int64_t Id =
      Db.Query(
            "INSERT INTO versions (player, version, kind, hash, uploaded) VALUES (?, ?, ?, ?, "
            "{now}) RETURNING id",
            {Player, Number, Kind, Hash})
          .front()
          .Integer(0);
  Transaction.Commit();
  return *VersionById(Db, Id);
}

std::vector<TVersion> Versions(TDatabase& Db, bool CurrentOnly) {
  std::vector<TVersion> Found;
  for (const TRow& Row :
       Db.Query(VersionSelect() + (CurrentOnly ? " WHERE v.retired = 0" : "") + " ORDER BY v.id"))
    Found.push_back(VersionOf(Row));
  return Found;
}

std::optional<TVersion> VersionById(TDatabase& Db, int64_t Id) {
  const std::vector<TRow> Rows = Db.Query(VersionSelect() + " WHERE v.id = ?", {Id});
  if (Rows.empty()) return std::nullopt;
  return VersionOf(Rows.front());
}

// Id is that of a version, not of the player. An unknown one makes the inner query NULL, which
// equals nothing, so the list is empty.
std::vector<TVersion> VersionsOfPlayerOf(TDatabase& Db, int64_t Id) {
  std::vector<TVersion> Found;
  for (const TRow& Row :
       Db.Query(VersionSelect() + " WHERE v.player = (SELECT player FROM versions WHERE id = "
                                  "?) ORDER BY v.version DESC",
                {Id}))
    Found.push_back(VersionOf(Row));
  return Found;
}

int64_t DatabaseNow(TDatabase& Db) {
  // The time comes from the database, so machines that share one need not have clocks that agree.
  return Db.Query("SELECT {now}").front().Integer(0);
}

void StoreSetting(TDatabase& Db, const std::string& Name, const std::string& Value) {
  Db.Execute(
      "INSERT INTO settings (name, value) VALUES (?, ?) ON CONFLICT (name) DO UPDATE SET value = "
      "excluded.value",
      {Name, Value});
}

// Nothing means never stored; a setting stored as an empty text comes back as that text.
std::optional<std::string> Setting(TDatabase& Db, const std::string& Name) {
  const std::vector<TRow> Rows = Db.Query("SELECT value FROM settings WHERE name = ?", {Name});
  if (Rows.empty()) return std::nullopt;
  return Rows.front().Text(0);
}
