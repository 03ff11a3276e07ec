// A schema that carries its version and migrates forward. Migration N takes the schema from
// version N - 1 to N; a database newer than the program is refused, never written to.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "database/uDatabase.h"

// One step of a schema. Most are a script; a schema whose older databases may hold part of a
// step already (written by programs that took the steps in another order) looks before it
// changes.
using TMigration = std::function<void(TDatabase&)>;

// The step that runs Sql, a script in the portable words of uDatabase.h.
TMigration Scripted(std::string Sql);

// Where a schema keeps its version: a row of the table schema_version, which the schemas of one
// database share; or, for an SQLite file that holds the one schema, the file's header (PRAGMA
// user_version), which any reader of SQLite files can show, and where older programs kept it.
enum class TVersionKept { InTable, InFileHeader };

struct TSchema {
  std::string Name;                    // what the database holds, for messages
  std::vector<TMigration> Migrations;  // each a step of its own transaction
  TVersionKept Kept = TVersionKept::InTable;
  int Version() const { return int(Migrations.size()); }
};

// The version the database holds, 0 for a database that holds none yet.
int StoredVersion(TDatabase& Db, const TSchema& Schema);

// Applies the migrations the database lacks, each in a transaction of its own, and answers the
// version it found. Raises EDatabase for a database of a newer or a negative version, or a
// migration that fails (the database then stays at the version before it).
int MigrateSchema(TDatabase& Db, const TSchema& Schema);
