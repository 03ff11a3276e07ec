// The tournament's SQLite database: the entrants and every match played. Each result is stored
// in a transaction of its own in WAL mode, so a tournament killed at any moment keeps every
// result it stored and none by halves.
#pragma once

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "tournament/uMatchRecord.h"

struct sqlite3;

struct TStoredEntrant {
  int64_t Id = 0;
  TEntrant Entrant;
};

struct TStoredMatch {
  int64_t Team1 = 0;  // entrant ids
  int64_t Team2 = 0;
  TMatchRecord Record;
};

// The players, armies and map that identify a match (see MatchKey).
using TMatchIdentity = std::tuple<std::string, std::string, std::string, std::string, std::string,
                                  std::string, std::string>;
TMatchIdentity IdentityOf(const TMatchRecord& Record);

// The format version of the databases written (PRAGMA user_version); later ones are refused.
constexpr int64_t TournamentDbVersion = 1;

class TTournamentDb {
 public:
  enum class TMode { Write, Read };
  // Creates the file and its tables when writing and it does not exist yet, and migrates a file
  // of an older version in place. Raises ETournamentInput when the file is no tournament
  // database, is of a later version, or cannot be opened; the file is then left as it was.
  TTournamentDb(const std::filesystem::path& File, TMode Mode);
  ~TTournamentDb();
  TTournamentDb(const TTournamentDb&) = delete;
  TTournamentDb& operator=(const TTournamentDb&) = delete;

  // The entrant's id, adding it when it is new.
  int64_t Register(const TEntrant& Entrant);

  // Stores one result in its own transaction. A match already stored with a result is kept
  // and the answer is false; an error stored earlier is replaced by the new record: a match that
  // could not be played is tried again by the next run.
  bool Store(const TMatchRecord& Record);

  // The matches stored with a result (errors excluded): what need not be played again.
  std::set<TMatchIdentity> Played() const;

  std::vector<TStoredEntrant> Entrants() const;
  std::vector<TStoredMatch> Matches() const;

 private:
  void Execute(const char* Sql) const;
  // The database's format version, PRAGMA user_version.
  int64_t UserVersion() const;
  int64_t RegisterInTransaction(const TEntrant& Entrant);

  sqlite3* FDb = nullptr;
  std::string FFile;
};
