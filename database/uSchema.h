// A schema that carries its version and migrates forward. Migration N takes the schema from
// version N - 1 to N; a database newer than the program is refused, never written to.
#pragma once

#include <string>
#include <vector>

#include "database/uDatabase.h"

struct TSchema {
  std::string Name;                     // what the database holds, for messages
  std::vector<std::string> Migrations;  // each a script in the portable words of uDatabase.h
  int Version() const { return int(Migrations.size()); }
};

// The version the database holds, 0 for a database that holds none yet.
int StoredVersion(TDatabase& Db, const TSchema& Schema);

// Applies the migrations the database lacks, each in a transaction of its own, and answers the
// version it found. Raises EDatabase for a database of a newer version, or a migration that
// fails (the database then stays at the version before it).
int MigrateSchema(TDatabase& Db, const TSchema& Schema);
