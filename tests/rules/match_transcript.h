// A fingerprint of everything a match lets anyone observe: after every step, each unit's state
// and its masked answers as the team whose turn it is sees them, the two lists a player is
// handed, the end of the game, and every new log record. Two versions of the rules that play a
// match alike give the same digest; recorded digests keep a change of the rules honest.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include "rules/uUnitManager.h"

class TTranscript {
 public:
  explicit TTranscript(TUnitManager& Manager);

  // Folds the state after one step; Kind and Answer describe the step itself.
  void Record(int32_t Kind, bool Answer);
  // Folds the log records appended since the last call.
  void RecordLog();
  uint64_t Digest() const { return FDigest; }

 private:
  void Fold(int64_t Value);
  void Fold(TPoint Point);
  int32_t RosterIndex(const void* Unit) const;
  void RecordUnits();
  void RecordLists();

  TUnitManager& FManager;
  const TEnemyUnitList& FEnemies;
  int32_t FRecordsSeen = 0;
  uint64_t FDigest = 14695981039346656037ull;
};

// Compares each digest with the one recorded under its name in File ("name digest" lines) and
// reports every difference as a test failure. When the variable ARENA_RECORD_DIGESTS names a
// file, the digests are written there instead: that is how a fixture is made from the rules as
// they stand.
void ExpectRecordedDigests(const std::map<std::string, uint64_t>& Digests,
                           const std::filesystem::path& File);
