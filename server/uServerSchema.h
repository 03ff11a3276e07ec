// The contest server's schema: authors and their tokens' digests, players and their versions,
// the players' files by the digest of their bytes, the queue of matches with their results, and
// the replays. Every machine of a server reads and writes the same tables.
#pragma once

#include "database/uSchema.h"

const TSchema& ServerSchema();
