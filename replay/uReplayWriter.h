// Writing a replay file: JSON Lines, a header line, then the action log's records with a turn line
// before the records of each turn, a finalize line before what the players' "Finalize" made the
// rules write, and last the match's result. docs/replay-format.md describes
// every line.
#pragma once

#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "model/uInterfaces.h"
#include "model/uUnitKinds.h"

class TUnitManager;
class TWarField;

constexpr int32_t ReplayFormatVersion = 1;
extern const char* const ReplayFormatName;  // "arena-replay"

// What the header says of a match besides its field.
struct TReplayMatch {
  std::vector<std::string> Players;  // the players' file names, row r commanding team r + 1
  // Team 1's count of each kind of the army (soldiers, tanks, artillery), then team 2's.
  std::array<int32_t, 2 * ArmyKindCount> Armies{};
};

// {"type": "header", "format", "version", "program_version", "players", "armies", "rows"}; rows
// are the field's rows of cells, Y from the top, one letter a cell: '.' field, 'F' forest,
// 'L' lake. Callers may add fields of their own at the end.
nlohmann::ordered_json ReplayHeader(const TReplayMatch& Match, TWarField& Field);

// One record as a line: {"type", "begin", "end", "unit", "team", "kind", "health"}, unit being
// the unit's place in the roster.
nlohmann::ordered_json RecordLine(const TAction& Action, int32_t RosterPlace);

// Watches a match on the unit manager and remembers where in its log each turn begins.
class TReplayRecorder {
 public:
  explicit TReplayRecorder(const TUnitManager& UnitManager) : FUnitManager(UnitManager) {}

  // The turn of Team in round Round begins: its records are the next ones the rules write.
  void TurnBegins(int32_t Round, int32_t Team);
  // The result is decided and the players' "Finalize" begins: the records the rules write from
  // now on change nothing.
  void FinalizeBegins();

  // The whole file: Header, the records with their turn and finalize lines, then Result as the last
  // line with "type": "result" in front of its own fields.
  void Write(std::ostream& Stream, const nlohmann::ordered_json& Header,
             const nlohmann::ordered_json& Result) const;

 private:
  struct TTurnMark {
    int32_t Round;
    int32_t Team;
    int32_t FirstRecord;  // the position in the log of the turn's first record
  };

  const TUnitManager& FUnitManager;
  std::vector<TTurnMark> FTurns;
  std::optional<int32_t> FFinalizeRecord;  // the first record that "Finalize" made
};
