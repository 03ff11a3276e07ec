// What the contest server keeps about authors, players and their versions, and the players'
// files: the queries in one place, on whichever database the server uses.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "database/uDatabase.h"

// A request the server refuses; Status is the HTTP status that says why (403, 404, 409, ...).
class ERefused : public std::runtime_error {
 public:
  ERefused(int Status, const std::string& Message) : std::runtime_error(Message), FStatus(Status) {}
  int Status() const { return FStatus; }

 private:
  int FStatus;
};

struct TAuthor {
  int64_t Id = 0;
  std::string Name;
  int64_t Created = 0;  // seconds since 1970
  bool Removed = false;
  int64_t Players = 0;
};

// A player's kind: a library loaded in arena-player, or a Python program for the protocol.
inline constexpr const char* LibraryKind = "library";
inline constexpr const char* PythonKind = "python";

struct TVersion {
  int64_t Id = 0;
  int64_t Player = 0;
  std::string Name;    // the player's name
  std::string Author;  // the author's name
  int64_t Number = 0;  // 1 for the first upload under the name, then 2, ...
  std::string Kind;
  std::string Hash;  // SHA-256 of the file's bytes, hex
  int64_t Uploaded = 0;
  bool Retired = false;
};

// The nine columns of a version V of the player P of the author A, named by their tables' aliases
// ("v.id, v.player, p.name, a.name, v.version, ...") as VersionFromRow reads them.
std::string VersionColumns(const std::string& V, const std::string& P, const std::string& A);
// A version read from those columns, from column First on.
TVersion VersionFromRow(const TRow& Row, size_t First);

// Names of authors and players: 1 to 40 letters, digits, '_', '-' and '.', starting with a letter
// or digit. The reason a name is refused, or nothing.
std::optional<std::string> BadName(const std::string& Name);

// Authors. A token is shown once, when it is made; only its digest is stored.
std::string AddAuthor(TDatabase& Db, const std::string& Name);
std::vector<TAuthor> Authors(TDatabase& Db);
// Revokes the author's token and retires every version of theirs; results stay.
void RemoveAuthor(TDatabase& Db, const std::string& Name);
// A new token for the author; the old one stops working.
std::string ReplaceToken(TDatabase& Db, const std::string& Name);
std::optional<TAuthor> AuthorOfToken(TDatabase& Db, const std::string& Token);

// Files by the digest of their bytes; storing one twice keeps one.
void StoreFile(TDatabase& Db, const std::string& Hash, const std::string& Bytes);
std::optional<std::string> FileBytes(TDatabase& Db, const std::string& Hash);

// The author's next version of the player Name, retiring the one before and dropping its
// matches still waiting to be played; the first upload of a name gives it to the author. Raises
// ERefused (403) when another author owns the name. The file must be stored already.
TVersion AddVersion(TDatabase& Db, int64_t Author, const std::string& Name, const std::string& Kind,
                    const std::string& Hash);

// Every version, or only those that are not retired, oldest first.
std::vector<TVersion> Versions(TDatabase& Db, bool CurrentOnly);
std::optional<TVersion> VersionById(TDatabase& Db, int64_t Id);
// Every version of the player that Id is a version of, newest first.
std::vector<TVersion> VersionsOfPlayerOf(TDatabase& Db, int64_t Id);

// Seconds since 1970, by the database's clock: the one clock every machine of a server shares.
int64_t DatabaseNow(TDatabase& Db);

// Settings the server hands to every machine (the options for arena-run).
void StoreSetting(TDatabase& Db, const std::string& Name, const std::string& Value);
std::optional<std::string> Setting(TDatabase& Db, const std::string& Name);
