// What serve asks the workers to play. Each new version first meets every other current version
// on the standard map with the default armies, once on each side. After that, with the adaptive
// schedule, the queue is kept filled with the pairings whose ratings are least certain (the
// widest intervals for the fewest games between them), going through the bundled maps and the
// symmetric armies in turn for each pairing. The round-robin schedule stops after the first
// meetings, so that tests know every match that will be played.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "database/uDatabase.h"
#include "server/uLeaderboard.h"

enum class TScheduleKind { Adaptive, RoundRobin };

struct TSchedulePlan {
  TScheduleKind Kind = TScheduleKind::Adaptive;
  std::vector<std::string> Maps;  // the bundled maps' names, the standard map among them
  // Matches the queue should hold waiting, beyond those being played.
  int64_t Waiting = 8;
};

// Queues what is missing; answers how many matches it queued.
int64_t ScheduleStep(TDatabase& Db, const TLeaderboard& Board, const TSchedulePlan& Plan);

// The names of the maps in Folder ("*.map"), sorted, with the standard map first.
std::vector<std::string> BundledMaps(const std::string& Folder);
