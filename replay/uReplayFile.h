// Reading a replay file, for the viewer, the exporter and the tests alike. Versions 1 and 2 are
// read, lines of a type this program does not know are passed over (new kinds of lines need no
// new version), and a file of another format or version is refused; a damaged or cut-short file is
// read up to its last good line, with a warning that names the line where the trouble begins.
#pragma once

#include <cstdint>
#include <filesystem>
#include <istream>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/uInterfaces.h"
#include "replay/uReplayNotes.h"

// A file that is no replay this program can read. The message names the file.
class EReplayError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One record of the action log, as the file gives it.
struct TReplayRecord {
  TActionType Type;
  TPoint Begin;    // cells
  TPoint End;      // cells
  int32_t Unit;    // the unit's place in the roster
  int32_t Health;  // the health the record carries; may be 0 or below
};

// A turn: Team moves in round Round, and its records begin at FirstRecord.
struct TReplayTurn {
  int32_t Round;
  int32_t Team;
  int32_t FirstRecord;  // a position in Records; Records.size() for a turn that wrote nothing
};

// A unit of the roster, in the order the armies were made.
struct TReplayUnit {
  TWarUnitType Kind;
  int32_t Team;
};

// A player's note, in the turn during which or after which it was written.
struct TReplayNote {
  int32_t Turn;  // a position in Turns; -1 before the first turn (loading, placement)
  TNote Note;
  std::optional<TNoteMark> Mark;  // when the note is "mark X Y TEXT"
};

struct TReplay {
  nlohmann::json Header;             // the whole header line
  std::vector<std::string> Players;  // file names, the first commanding team 1
  std::vector<TReplayUnit> Roster;   // from the header's armies
  std::vector<std::string> Rows;     // the field's rows of cells, Y from the top
  std::vector<TReplayRecord> Records;
  std::vector<TReplayTurn> Turns;
  std::vector<TReplayNote> Notes;  // in the order of the file
  // After the finalize line: what the players' "Finalize" made the rules write once the result
  // was decided. It changes nothing, so the viewers do not play it.
  bool Finalized = false;
  std::vector<TReplayRecord> FinalizeRecords;
  std::optional<nlohmann::json> Result;  // the result line, without its "type"
  std::vector<std::string> Warnings;     // "FILE:LINE: what is wrong; ..."

  // The turn that Record belongs to: the last turn that begins at or before it; -1 before the
  // first turn (the placement).
  int32_t TurnOf(int32_t Record) const;
  // The notes written in the turns of Round (0: loading and placement), in the order of the file.
  std::vector<const TReplayNote*> NotesOfRound(int32_t Round) const;
  // The first record after round Round (0: the placement), where the board stands after it.
  int32_t EndOfRound(int32_t Round) const;
};

// Raises EReplayError; Source names the file in messages.
TReplay ReadReplay(std::istream& Stream, const std::string& Source);
TReplay ReadReplayFile(const std::filesystem::path& Path);
