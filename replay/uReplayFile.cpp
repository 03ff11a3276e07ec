/*
 * Turns the text of a replay into a TReplay, one JSON object a line. CheckFormat refuses a foreign
 * first line, ReadHeader fills the roster and the field, and ReadBody then adds the later lines
 * one by one. That order matters, since records are checked against the roster and turns and notes
 * store positions in what was read before them. Helpers report trouble by throwing TBadLine, which
 * ReadReplay makes an EReplayError for the header and a warning that ends the reading for a later
 * line.
 */
#include "replay/uReplayFile.h"

#include <cstdint>
#include <fstream>
#include <sstream>

#include "base/uInputFile.h"
#include "base/uJsonText.h"
#include "model/uActionNames.h"
#include "model/uTerrains.h"
#include "model/uUnitKinds.h"
#include "replay/uReplayWriter.h"

namespace {

// What is wrong with one line; the reader turns it into an error or a warning with the line.
struct TBadLine {
  std::string Reason;
};

// The result points into Line, so it must not outlive it. A missing field becomes a TBadLine, the
// one type that ReadReplay catches around its parsing.
const nlohmann::json& Field(const nlohmann::json& Line, const char* Name) {
  if (!Line.is_object() || !Line.contains(Name))
    throw TBadLine{std::string("no \"") + Name + "\" field"};
  return Line.at(Name);
}

// The range is given to JsonInteger, so the cast below cannot lose bits: 2147483648 is refused,
// not wrapped to a negative number.
int32_t AsInt32(const nlohmann::json& Value, const std::string& What) {
  const std::optional<int64_t> Number = JsonInteger(Value, INT32_MIN, INT32_MAX);
  if (!Number) throw TBadLine{What + " is not a 32-bit integer"};
  return int32_t(*Number);
}

int32_t Int32(const nlohmann::json& Line, const char* Name) {
  return AsInt32(Field(Line, Name), std::string("\"") + Name + "\"");
}

TPoint Cell(const nlohmann::json& Line, const char* Name) {
  const nlohmann::json& Value = Field(Line, Name);
  const std::string What = std::string("\"") + Name + "\"";
  if (!Value.is_array() || Value.size() != 2) throw TBadLine{What + " is not a cell [x, y]"};
  return TPoint{AsInt32(Value[0], What), AsInt32(Value[1], What)};
}

std::string Text(const nlohmann::json& Line, const char* Name) {
  const nlohmann::json& Value = Field(Line, Name);
  if (!Value.is_string()) throw TBadLine{std::string("\"") + Name + "\" is not a text"};
  return Value.get<std::string>();
}

nlohmann::json ParseLine(const std::string& Line) {
  nlohmann::json Parsed = ParsedJson(Line);
  if (Parsed.is_discarded()) throw TBadLine{"not JSON (cut short?)"};
  if (!Parsed.is_object()) throw TBadLine{"not a JSON object"};
  return Parsed;
}

// A roster this long could never have been played; the bound keeps a damaged header from
// asking for memory without end.
constexpr int32_t RosterLimit = 1 << 16;
// Serves twice: as the side of the largest explosion, and as the margin by which a record's cells
// may lie off the field.
constexpr int64_t BlastSide = 3;
constexpr int64_t MostCells = 64;  // a side of the largest field a header may describe
constexpr int32_t MostHealthBelowZero = 1 << 16;
// A whole match of 1000 rounds is a few MiB; the bound keeps a file from filling memory.
constexpr size_t MostReplayBytes = size_t(256) << 20;

// Units are appended team 1 first and, within a team, in the order of ArmyKinds. A record's "unit"
// is a position in this list, so another order would tie records to the wrong units.
std::vector<TReplayUnit> Roster(const nlohmann::json& Header) {
  const nlohmann::json& Armies = Field(Header, "armies");
  std::vector<TReplayUnit> Units;
  for (int32_t Team = 1; Team <= 2; ++Team) {
    const nlohmann::json& Army = Field(Armies, std::to_string(Team).c_str());
    for (const TUnitKind& Kind : ArmyKinds) {
      const int32_t Count = Int32(Army, Kind.Army);
      // The sum is taken in 64 bits because a count near INT32_MAX added to the units so far would
      // overflow 32. Exactly 65536 units still pass.
      if (Count < 0 || int64_t(Units.size()) + Count > RosterLimit)
        throw TBadLine{std::string("the army count of ") + Kind.Army + " is out of range"};
      Units.insert(Units.end(), size_t(Count), TReplayUnit{Kind.Type, Team});
    }
  }
  return Units;
}

// May throw with Replay half filled; ReadReplay then raises an error, so the caller never gets
// that half.
void ReadHeader(const nlohmann::json& Header, TReplay& Replay) {
  Replay.Header = Header;
  for (const auto& Player : Field(Header, "players")) {
    if (!Player.is_string()) throw TBadLine{"a player is not a file name"};
    Replay.Players.push_back(Player.get<std::string>());
  }
  Replay.Roster = Roster(Header);
  for (const auto& Row : Field(Header, "rows")) {
    // The type is tested first, since get<std::string> on another type would throw the JSON
    // library's exception instead of a TBadLine.
    if (!Row.is_string() ||
        Row.get<std::string>().find_first_not_of(TerrainLetters()) != std::string::npos)
      throw TBadLine{"a row of the field is not a text of " + TerrainLettersDescribed()};
    Replay.Rows.push_back(Row.get<std::string>());
  }
  // Only the first row's length is held to the limit here; the loop below makes the other rows
  // equal to it. A field of 64 by 64 passes, a side of 65 does not. The test for no rows comes
  // first because front() needs one.
  if (Replay.Rows.empty() || Replay.Rows.front().empty() ||
      Replay.Rows.size() > size_t(MostCells) || Replay.Rows.front().size() > size_t(MostCells))
    throw TBadLine{"the field has no cells, or too many"};
  for (const std::string& Row : Replay.Rows)
    if (Row.size() != Replay.Rows.front().size())
      throw TBadLine{"the field's rows differ in length"};
}

TReplayRecord Record(const nlohmann::json& Line, TActionType Type, const TReplay& Replay) {
  TReplayRecord Record{Type, Cell(Line, "begin"), Cell(Line, "end"), Int32(Line, "unit"),
                       Int32(Line, "health")};
  // The sign is tested before the cast, which would turn -1 into a huge position. Past this check,
  // Unit can index the roster.
  if (Record.Unit < 0 || size_t(Record.Unit) >= Replay.Roster.size())
    throw TBadLine{"\"unit\" names no unit of the roster"};
  // The rules' largest blast is three cells a side; a larger one would have the replay make
  // effects without end.
  if (Type == atExplosion && (int64_t(Record.End.X) - Record.Begin.X >= BlastSide ||
                              int64_t(Record.End.Y) - Record.Begin.Y >= BlastSide))
    throw TBadLine{"an explosion larger than any blast"};
  const TReplayUnit& Unit = Replay.Roster[size_t(Record.Unit)];
  // An unknown kind name gives an empty optional, which is unequal to any kind, so it is refused
  // here too.
  if (Int32(Line, "team") != Unit.Team || KindByName(Text(Line, "kind")) != Unit.Kind)
    throw TBadLine{"the unit's team or kind is not the roster's"};
  // The replay does arithmetic on cells and health (the distance of a move, the damage that
  // brings a stand-in to its health); bounds far inside the integers keep it exact.
  for (const TPoint Point : {Record.Begin, Record.End})
    if (Point.X < -BlastSide || Point.X > MostCells + BlastSide || Point.Y < -BlastSide ||
        Point.Y > MostCells + BlastSide)
      throw TBadLine{"a cell far off the field"};
  // The upper bound is the full health of the unit's own kind, while the lower one is the same for
  // all kinds.
  if (Record.Health > UnitKind(Unit.Kind).Health || Record.Health < -MostHealthBelowZero)
    throw TBadLine{"a health no unit of its kind can have"};
  return Record;
}

TReplayNote Note(const nlohmann::json& Line, const TReplay& Replay) {
  // Turn is the last turn read so far, or -1 when none has been, which NotesOfRound counts as
  // round 0.
  TReplayNote Note{
      int32_t(Replay.Turns.size()) - 1,
      TNote{Int32(Line, "team"), Text(Line, "entry"), Int32(Line, "round"), Text(Line, "text")},
      std::nullopt};
  Note.Mark = MarkOf(Note.Note.Text);
  return Note;
}

// Adds one line after the header to Replay.
void ReadBody(const nlohmann::json& Line, TReplay& Replay) {
  // A line without a textual "type" is damaged, unlike a line whose type is merely unknown.
  const std::string Type = Text(Line, "type");
  const std::optional<TActionType> Action = ActionByName(Type);
  const bool Known =
      Type == "turn" || Type == "result" || Type == "note" || Type == "finalize" || Action;
  // Leaves before the test for a result, so a line of an unknown type may even follow the result.
  if (!Known) return;
  if (Replay.Result) throw TBadLine{"a line after the result"};
  if (Type == "note") {
    Replay.Notes.push_back(Note(Line, Replay));
  } else if (Type == "finalize") {
    if (Replay.Finalized) throw TBadLine{"a second finalize line"};
    Replay.Finalized = true;
  } else if (Type == "turn") {
    if (Replay.Finalized) throw TBadLine{"a turn after the finalize line"};
    // FirstRecord is the count of records so far, so it never falls from one turn to the next;
    // TurnOf and EndOfRound rely on that. Records after the finalize line go to another list and
    // do not shift it.
    Replay.Turns.push_back(
        {Int32(Line, "round"), Int32(Line, "team"), int32_t(Replay.Records.size())});
  } else if (Type == "result") {
    nlohmann::json Result = Line;
    Result.erase("type");
    Replay.Result = std::move(Result);
  } else {
    (Replay.Finalized ? Replay.FinalizeRecords : Replay.Records)
        .push_back(Record(Line, *Action, Replay));
  }
}

// The first line decides whether this is a replay at all, and of which version.
void CheckFormat(const std::string& Line, const std::string& Source) {
  // Text that is not JSON gives no object, so it fails the first test below with the same message
  // as a file of another format.
  const nlohmann::json Header = ParsedJson(Line);
  const auto Named = [&](const char* Name, const char* Value) {
    return Header.is_object() && Header.contains(Name) && Header.at(Name) == Value;
  };
  if (!Named("type", "header") || !Named("format", ReplayFormatName))
    throw EReplayError(Source + ": not an arena replay file (its first line is no \"" +
                       ReplayFormatName + "\" header)");
  // The integer test comes first, so a version such as 1.5 or "2" is refused before the range is
  // compared.
  const bool Readable = Header.contains("version") && Header.at("version").is_number_integer() &&
                        Header.at("version") >= 1 && Header.at("version") <= ReplayFormatVersion;
  if (!Readable)
    throw EReplayError(Source + ": replay format version " +
                       (Header.contains("version") ? JsonText(Header.at("version")) : "(none)") +
                       " is not supported; this program reads versions 1 to " +
                       std::to_string(ReplayFormatVersion));
}

}  // namespace

// The loop can stop at the first turn that begins later. With turns beginning at 4, 9 and 9,
// record 3 gives -1, record 8 gives 0, and record 9 gives 2, because the turn at position 1 wrote
// nothing.
int32_t TReplay::TurnOf(int32_t Record) const {
  int32_t Found = -1;
  for (size_t I = 0; I < Turns.size() && Turns[I].FirstRecord <= Record; ++I)
    Found = int32_t(I);
  return Found;
}

// The pointers lead into Notes and hold only while that vector is neither changed nor destroyed.
std::vector<const TReplayNote*> TReplay::NotesOfRound(int32_t Round) const {
  std::vector<const TReplayNote*> Found;
  for (const TReplayNote& Note : Notes) {
    const int32_t NoteRound = Note.Turn < 0 ? 0 : Turns[size_t(Note.Turn)].Round;
    if (NoteRound == Round) Found.push_back(&Note);
  }
  return Found;
}

// With turns of rounds 1, 1 and 2 beginning at records 4, 9 and 12, round 0 ends at 4 and round 1
// at 12. Round 2 has no later turn and ends at Records.size().
int32_t TReplay::EndOfRound(int32_t Round) const {
  for (const TReplayTurn& Turn : Turns)
    if (Turn.Round > Round) return Turn.FirstRecord;
  return int32_t(Records.size());
}

TReplay ReadReplay(std::istream& Stream, const std::string& Source) {
  TReplay Replay;
  std::string Line;
  if (!std::getline(Stream, Line)) throw EReplayError(Source + ": empty file, no replay");
  CheckFormat(Line, Source);
  try {
    ReadHeader(ParseLine(Line), Replay);
  } catch (const TBadLine& Bad) {
    throw EReplayError(Source + ":1: not an arena replay file: " + Bad.Reason);
  }
  for (int64_t Number = 2; std::getline(Stream, Line); ++Number) {
    try {
      ReadBody(ParseLine(Line), Replay);
    } catch (const TBadLine& Bad) {
      // ReadBody computes a whole entry before storing it, so the bad line leaves nothing behind.
      // Returning here also keeps the warning about a missing result from being added on top.
      Replay.Warnings.push_back(Source + ":" + std::to_string(Number) + ": damaged line (" +
                                Bad.Reason + "); the replay ends at line " +
                                std::to_string(Number - 1));
      return Replay;
    }
  }
  if (!Replay.Result)
    Replay.Warnings.push_back(Source + ": no result line; the match was cut short");
  return Replay;
}

TReplay ReadReplayFile(const std::filesystem::path& Path) {
  // With an error code, exists() reports a failure as false instead of throwing, so a path that
  // cannot be examined is also reported as missing.
  std::error_code Error;
  if (!std::filesystem::exists(Path, Error))
    throw EReplayError(Path.string() + ": no such replay file");
  const auto Content = ReadInputFile(Path, MostReplayBytes);
  if (Content.index() == 1)
    throw EReplayError(Path.string() + ": cannot be read: " + std::get<1>(Content));
  std::istringstream Stream(std::get<0>(Content));
  return ReadReplay(Stream, Path.string());
}
