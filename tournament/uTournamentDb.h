// The tournament's SQLite database: the entrants and every match played. Each result is stored
// in a transaction of its own in WAL mode, so a tournament killed at any moment keeps every
// result it stored and none by halves.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "tournament/uMatchRecord.h"

class TDatabase;

struct TStoredEntrant {
  int64_t Id = 0;
  TEntrant Entrant;
};

// How often a match may fail to be played before its error is final: once more, on the next run.
inline constexpr int MostTries = 2;

struct TStoredMatch {
  int64_t Team1 = 0;  // entrant ids
  int64_t Team2 = 0;
  TMatchRecord Record;
  int Tries = 1;  // for an error: how often the match could not be played
  // An error that is no longer tried again: the match failed on two runs.
  bool Final() const { return Record.Outcome == "error" && Tries >= MostTries; }
};

// The players, armies and map that identify a match (see MatchKey).
using TMatchIdentity = std::tuple<std::string, std::string, std::string, std::string, std::string,
                                  std::string, std::string>;
TMatchIdentity IdentityOf(const TMatchRecord& Record);

// The format version of the databases written (PRAGMA user_version); later ones are refused.
// Version 2 counts the tries of a match that could not be played; version 3 keeps the matches
// planned for other machines and the key that signs their results; version 4 keeps the level of
// the players' sandbox in each match.
constexpr int64_t TournamentDbVersion = 4;

class TTournamentDb {
 public:
  enum class TMode { Write, Read };
  // Creates the file and its tables when writing and it does not exist yet, and migrates a file
  // of an older version in place. Raises ETournamentInput when the file is no tournament
  // database, is of a later version, is missing for reading, or cannot be opened, or written
  // when writing; the file is then left as it was. Every other method raises EDatabase when the
  // database refuses a statement (one locked by another writer for longer than the wait).
  TTournamentDb(const std::filesystem::path& File, TMode Mode);
  ~TTournamentDb();
  TTournamentDb(const TTournamentDb&) = delete;
  TTournamentDb& operator=(const TTournamentDb&) = delete;

  // The entrant's id, adding it when it is new.
  int64_t Register(const TEntrant& Entrant);

  // Stores one result in its own transaction. A match already stored with a result is kept
  // and the answer is false; an error stored earlier is replaced by the new record: a match that
  // could not be played is tried again by the next run, and a second error is final.
  bool Store(const TMatchRecord& Record);

  // The matches stored with a result or a final error: what is not played again.
  std::set<TMatchIdentity> Played() const;

  // Records the matches of a plan, with their replay files: the only results an import takes.
  void RecordPlan(const std::vector<TMatchRecord>& Matches);
  // The match planned with Record's players (by file and hash), armies and map, with the names
  // the database knows its players by and the replay file planned; nothing when none was.
  std::optional<TMatchRecord> PlannedMatch(const TMatchRecord& Record) const;
  // Whether the entrant, by file and hash, is one of the tournament's.
  bool Knows(const TEntrant& Entrant) const;
  // The key that signs the results of the plans' jobs, made by the first plan. A secret: it is
  // never shown, and reaches the jobs only through the key file of a plan.
  std::string SigningKey();
  // The key, or nothing when the database never planned.
  std::optional<std::string> StoredSigningKey() const;

  std::vector<TStoredEntrant> Entrants() const;
  std::vector<TStoredMatch> Matches() const;

 private:
  int64_t RegisterInTransaction(const TEntrant& Entrant);

  std::unique_ptr<TDatabase> FDb;
  bool FTries = false;  // the matches have their tries (version 2); older files count one each
  bool FPlans = false;  // the file has the tables of plans (version 3); older ones planned nothing
  bool FSandbox = false;  // the matches have their sandbox level (version 4); unknown in older ones
};
