/*
 * Gives the database layer the contest server's tables, as one SQL script built into a TSchema the
 * first time it is asked for and shared by later callers.
 */
#include "server/uServerSchema.h"

namespace {

// Each table comes after those it refers to. {id} and {blob} are placeholders, not SQL, and must
// be replaced before the script runs. token_hash can be NULL for many removed authors, as UNIQUE
// lets NULL repeat. matches_queue lets the rows of one state be read in order of priority, then
// id.
constexpr const char* First = R"(
CREATE TABLE authors (
  id {id},
  name TEXT NOT NULL UNIQUE,
  token_hash TEXT UNIQUE,
  created BIGINT NOT NULL,
  removed BIGINT NOT NULL DEFAULT 0
);
CREATE TABLE players (
  id {id},
  name TEXT NOT NULL UNIQUE,
  author BIGINT NOT NULL REFERENCES authors (id)
);
CREATE TABLE files (
  hash TEXT PRIMARY KEY,
  bytes {blob} NOT NULL
);
CREATE TABLE versions (
  id {id},
  player BIGINT NOT NULL REFERENCES players (id),
  version BIGINT NOT NULL,
  kind TEXT NOT NULL,
  hash TEXT NOT NULL REFERENCES files (hash),
  uploaded BIGINT NOT NULL,
  retired BIGINT NOT NULL DEFAULT 0,
  UNIQUE (player, version)
);
CREATE TABLE matches (
  id {id},
  team1 BIGINT NOT NULL REFERENCES versions (id),
  team2 BIGINT NOT NULL REFERENCES versions (id),
  army1 TEXT NOT NULL,
  army2 TEXT NOT NULL,
  map TEXT NOT NULL,
  priority BIGINT NOT NULL,
  state TEXT NOT NULL,
  scheduled BIGINT NOT NULL,
  lease_until BIGINT,
  worker TEXT,
  machine TEXT,
  attempts BIGINT NOT NULL DEFAULT 0,
  outcome TEXT,
  winner BIGINT,
  rounds BIGINT,
  fault_team BIGINT,
  fault TEXT,
  error TEXT,
  finished BIGINT
);
CREATE INDEX matches_queue ON matches (state, priority, id);
CREATE INDEX matches_team1 ON matches (team1, id);
CREATE INDEX matches_team2 ON matches (team2, id);
CREATE TABLE replays (
  match BIGINT PRIMARY KEY REFERENCES matches (id),
  bytes {blob} NOT NULL
);
CREATE TABLE settings (
  name TEXT PRIMARY KEY,
  value TEXT NOT NULL
);
)";

}  // namespace

const TSchema& ServerSchema() {
  static const TSchema Schema{"contest server", {Scripted(First)}};
  return Schema;
}
