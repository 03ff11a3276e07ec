/*
 * Brings a database's schema up to the program's version, one migration at a time. MigrateSchema
 * reads the stored version, refuses one it cannot handle, then runs each lacking step and
 * RecordVersion in a single transaction, so that the version and the schema change together or not
 * at all.
 */
#include "database/uSchema.h"

namespace {

constexpr const char* VersionTable =
    "CREATE TABLE IF NOT EXISTS schema_version (name TEXT PRIMARY KEY, version BIGINT NOT NULL)";

void RecordVersion(TDatabase& Db, const TSchema& Schema, int Version) {
  if (Schema.Kept == TVersionKept::InFileHeader) {
    // A pragma takes no parameters; the version is a number of ours.
    Db.Script("PRAGMA user_version=" + std::to_string(Version));
    return;
  }
  Db.Execute(
      "INSERT INTO schema_version (name, version) VALUES (?, ?) ON CONFLICT (name) DO UPDATE "
      "SET version = excluded.version",
      {Schema.Name, int64_t(Version)});
}

}  // namespace

TMigration Scripted(std::string Sql) {
  return [Sql = std::move(Sql)](TDatabase& Db) { Db.Script(Sql); };
}

int StoredVersion(TDatabase& Db, const TSchema& Schema) {
  if (Schema.Kept == TVersionKept::InFileHeader)
    return int(Db.Query("PRAGMA user_version").at(0).Integer(0));
  // Even asking for the version creates the table, so the query below also works on a new
  // database.
  Db.Script(VersionTable);
  const std::vector<TRow> Rows =
      Db.Query("SELECT version FROM schema_version WHERE name = ?", {Schema.Name});
  return Rows.empty() ? 0 : int(Rows.front().Integer(0));
}

int MigrateSchema(TDatabase& Db, const TSchema& Schema) {
  const int Found = StoredVersion(Db, Schema);
  if (Found > Schema.Version())
    throw EDatabase("the " + Schema.Name + " database '" + Db.Name() + "' has version " +
                    std::to_string(Found) + ", newer than this program's " +
                    std::to_string(Schema.Version()) + "; use a newer program");
  if (Found < 0)
    throw EDatabase("the " + Schema.Name + " database '" + Db.Name() + "' has version " +
                    std::to_string(Found) + ", which no program writes");
  // With version 2 found and four migrations, this runs Migrations[2] and then Migrations[3].
  for (int Version = Found + 1; Version <= Schema.Version(); ++Version) {
    TTransaction Transaction(Db);
    // Read again inside the lock: another process may have migrated meanwhile.
    if (StoredVersion(Db, Schema) >= Version) continue;
    Schema.Migrations[size_t(Version - 1)](Db);
    RecordVersion(Db, Schema, Version);
    Transaction.Commit();
  }
  return Found;
}
