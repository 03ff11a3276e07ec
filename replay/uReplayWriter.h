// Writing a replay file: JSON Lines, a header line, then the action log's records with a turn line
// before the records of each turn and the players' notes after the records of the entry point
// that wrote them, a finalize line before what the players' "Finalize" made the rules write, and
// last the match's result. docs/replay-format.md describes every line.
#pragma once

#include <array>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/uArmy.h"
#include "model/uInterfaces.h"
#include "model/uUnitKinds.h"
#include "replay/uReplayNotes.h"

class TUnitManager;
class TWarField;

constexpr int32_t ReplayFormatVersion = 2;
extern const char* const ReplayFormatName;  // "arena-replay"

// What the header says of a match besides its field.
struct TReplayMatch {
  std::vector<std::string> Players;  // the players' file names, row r commanding team r + 1
  TArmies Armies{};
};

// {"type": "header", "format", "version", "program_version", "players", "armies", "rows"}; rows
// are the field's rows of cells, Y from the top, one letter a cell: '.' field, 'F' forest,
// 'L' lake. Callers may add fields of their own at the end.
nlohmann::ordered_json ReplayHeader(const TReplayMatch& Match, TWarField& Field);

// One record as a line: {"type", "begin", "end", "unit", "team", "kind", "health"}, unit being
// the unit's place in the roster.
nlohmann::ordered_json RecordLine(const TAction& Action, int32_t RosterPlace);

// {"type": "note", "team", "entry", "round", "text"}.
nlohmann::ordered_json NoteLine(const TNote& Note);

// Watches a match on the unit manager and remembers where in its log each turn begins and where
// each of the players' notes comes.
class TReplayRecorder {
 public:
  explicit TReplayRecorder(const TUnitManager& UnitManager) : FUnitManager(UnitManager) {}

  // The turn of Team in round Round begins: its records are the next ones the rules write.
  void TurnBegins(int32_t Round, int32_t Team);
  // Team's player wrote Text while Entry ran, which has just returned: its notes come after the
  // records written so far, bounded as TNoteBook bounds them.
  void Notes(int32_t Team, const std::string& Entry, std::string_view Text, int64_t LostBytes = 0,
             int64_t LostLines = 0);
  // The result is decided and the players' "Finalize" begins: the records the rules write from
  // now on change nothing.
  void FinalizeBegins();

  // The whole file: Header, the records with their turn, note and finalize lines, then Result as
  // the last line with "type": "result" in front of its own fields.
  void Write(std::ostream& Stream, const nlohmann::ordered_json& Header,
             const nlohmann::ordered_json& Result) const;

  // The same lines as the match goes, for a viewer that shows it as it comes: Header on the first
  // call, then what was recorded since the call before up to the latest turn line, whose records
  // are still to come; flushed. A note that says what was left out of a team's notes counts what
  // was left out so far.
  void WriteLive(std::ostream& Stream, const nlohmann::ordered_json& Header);
  // The rest of the lines and Result, after the match (Header first if no turn began).
  void EndLive(std::ostream& Stream, const nlohmann::ordered_json& Header,
               const nlohmann::ordered_json& Result);

 private:
  // A line that comes after the records before Record in the log: a turn line (Note holds its
  // round and team), a note, where a team's notes began to be left out (Note holds the team, the
  // entry and the round there; the text, saying how much, is known at the end), or the finalize
  // line.
  struct TLineMark {
    enum TKind : uint8_t { Turn, Noted, LeftOut, Finalize };
    int32_t Record;
    TKind Kind;
    TNote Note;
  };

  nlohmann::ordered_json Line(const TLineMark& Mark) const;

  // Where a writing of the lines stands: the next line mark and the next record.
  struct TWritten {
    size_t Marks = 0;
    int32_t Records = 0;
  };
  using TRosterPlaces = std::unordered_map<const IInternalWarUnit*, int32_t>;
  TRosterPlaces RosterPlaces() const;
  // Writes the lines from Written on: the marks before Marks and the records before Records, in
  // the file's order.
  void WriteLines(std::ostream& Stream, const TRosterPlaces& RosterPlace, TWritten& Written,
                  size_t Marks, int32_t Records) const;
  static void WriteResult(std::ostream& Stream, const nlohmann::ordered_json& Result);

  const TUnitManager& FUnitManager;
  std::vector<TLineMark> FLines;
  TNoteBook FNoteBook;
  int32_t FRound = 0;  // the round of the latest turn
  TRosterPlaces FLiveRosterPlace;
  std::optional<TWritten> FLive;  // once live writing began
};
