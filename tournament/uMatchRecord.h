// The players of a tournament, the matches it schedules, and the record of one played match:
// what a result file holds and what the database stores, whichever machine played it.
#pragma once

#include <cstddef>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tournament/uArmies.h"

// A player as the tournament knows it. A player whose file changes is a new entrant: File and
// Hash together say who it is.
struct TEntrant {
  std::string File;  // the absolute path of the library, or a protocol player's "cmd:" text
  std::string Name;  // the file's name without folder and extension
  std::string Hash;  // SHA-256 of the file's bytes
  bool operator==(const TEntrant&) const = default;
};

// How a protocol player is named on a command line: "cmd:PROGRAM ARGS...".
inline constexpr std::string_view CommandPrefix = "cmd:";

// Reads the file named on the command line, or for a protocol player the files its command
// names. Raises ETournamentInput when a library is missing or a file unreadable.
TEntrant MakeEntrant(const std::string& Argument);

// The map every match is played on unless --maps names others.
inline constexpr const char* StandardMap = "standard";

// One match to play: indices into the tournament's entrants.
struct TMatchSpec {
  size_t Team1 = 0;
  size_t Team2 = 0;
  TArmyPair Armies;
  std::string Map = StandardMap;
};

// Every pairing (or, with a gauntlet player, every pairing of that player with another) on every
// map in every army composition, once with each player as team 1.
std::vector<TMatchSpec> Schedule(size_t Entrants, std::optional<size_t> Gauntlet,
                                 const std::vector<TArmyPair>& Armies,
                                 const std::vector<std::string>& Maps);

struct TMatchRecord {
  TEntrant Team1;
  TEntrant Team2;
  std::string Army1;  // "S,T,A"
  std::string Army2;
  std::string Map = StandardMap;
  // "finished", "round_limit", "placement_failed", "forfeit", or "error" when the match could not
  // be played at all (the runner died or printed no report).
  std::string Outcome;
  int Winner = 0;  // the winning side, 1 or 2; 0 for a draw or no result
  int Rounds = 0;
  int FaultTeam = 0;   // the side whose player's fault lost the match, 0 for none
  std::string Fault;   // the runner's description of that fault, as JSON text
  std::string Replay;  // the replay file, when replays are kept
  std::string Error;   // what went wrong, for an error
  // How the players were held apart: arena-run's "full", "partial" (a layer of the sandbox was
  // missing on its machine) or "none"; empty when unknown (a record from before it was kept, or
  // an error).
  std::string Sandbox;

  bool operator==(const TMatchRecord&) const = default;
};

// What team 1's player scored (1, 0.5 or 0), or nothing for a match that does not count: an
// error, armies that could not be placed, or an outcome or winner no match could have left. A
// forfeit is a loss for the side at fault.
std::optional<double> Team1Points(const TMatchRecord& Record);

// What identifies a match: the same players on the same sides with the same armies on the same
// map. A short digest of it names result and replay files.
std::string MatchKey(const TMatchRecord& Record);

TMatchRecord RecordOf(const TMatchSpec& Spec, const std::vector<TEntrant>& Entrants);

nlohmann::ordered_json RecordToJson(const TMatchRecord& Record);
// Raises ETournamentInput saying which field is missing or wrong.
TMatchRecord RecordFromJson(const nlohmann::json& Json);

// Makes Record a match that could not be played, for the reason What and the last line of Err.
void MarkError(TMatchRecord& Record, const std::string& What, const std::string& Err);

// Fills the result into Record from what the runner printed and how it ended. ExitStatus is the
// runner's exit status, or -1 when a signal ended it (Signal). A runner that refused its command
// line (status 2) raises ETournamentInput with its message: every other match would fail the same
// way. A replay the runner could not write (status 4) is no longer named.
void ReadRunnerReport(TMatchRecord& Record, int ExitStatus, int Signal, const std::string& Out,
                      const std::string& Err);

// What a program said when it refused its command line: its last line but the hint at --help
// that follows the reason.
std::string RefusalReason(const std::string& Err);
