/*
 * Turns a match into the lines of a replay file. The recorder copies no action: each turn, note or
 * finalize call stores a mark holding the action log's count at that moment, and writing merges
 * the marks with the log by that count. The calls must therefore come in match order, a turn's
 * before the rules write its records. A file is written either whole after the match, or piecewise
 * during it through a saved position that the last call finishes from.
 */
#include "replay/uReplayWriter.h"

#include <unordered_map>

#include "base/uJsonText.h"
#include "base/uVersion.h"
#include "maps/uMapFile.h"
#include "model/uActionNames.h"
#include "model/uUnitKinds.h"
#include "model/uWarField.h"
#include "rules/uUnitManager.h"

const char* const ReplayFormatName = "arena-replay";

namespace {

nlohmann::ordered_json FieldRows(TWarField& Field) {
  nlohmann::ordered_json Rows = nlohmann::ordered_json::array();
  for (int32_t Y = 0; Y < Field.Width(); ++Y) {
    std::string Row;
    for (int32_t X = 0; X < Field.Height(); ++X)
      Row += TerrainLetter(Field.Terrain(X, Y));
    Rows.push_back(Row);
  }
  return Rows;
}

nlohmann::ordered_json Counts(const TArmy& Army) {
  nlohmann::ordered_json Counts;
  // A kind with a count of zero gets its entry too.
  for (size_t Kind = 0; Kind < ArmyKindCount; ++Kind)
    Counts[ArmyKinds[Kind].Army] = Army.Counts[Kind];
  return Counts;
}

nlohmann::ordered_json Cell(TPoint Point) {
  return nlohmann::ordered_json::array({Point.X, Point.Y});
}

}  // namespace

nlohmann::ordered_json ReplayHeader(const TReplayMatch& Match, TWarField& Field) {
  return {
      {"type", "header"},
      {"format", ReplayFormatName},
      {"version", ReplayFormatVersion},
      {"program_version", ARENA_VERSION},
      {"players", Match.Players},
      {"armies", {{"1", Counts(Match.Armies[0])}, {"2", Counts(Match.Armies[1])}}},
      {"rows", FieldRows(Field)},
  };
}

nlohmann::ordered_json RecordLine(const TAction& Action, int32_t RosterPlace) {
  return {
      {"type", ActionName(Action.ActionType)},
      {"begin", Cell(Action.BeginPoint)},
      {"end", Cell(Action.EndPoint)},
      {"unit", RosterPlace},
      {"team", Action.FUnit->Team()},
      {"kind", UnitKind(Action.FUnit->UnitType()).Name},
      {"health", Action.Health},
  };
}

nlohmann::ordered_json NoteLine(const TNote& Note) {
  return {{"type", "note"},
          {"team", Note.Team},
          {"entry", Note.Entry},
          {"round", Note.Round},
          {"text", Note.Text}};
}

void TReplayRecorder::TurnBegins(int32_t Round, int32_t Team) {
  // Kept for the notes that follow, whose calls name no round.
  FRound = Round;
  FLines.push_back(
      {FUnitManager.ActionsList().Count(), TLineMark::Turn, TNote{Team, "", Round, ""}});
}

void TReplayRecorder::Notes(int32_t Team, const std::string& Entry, std::string_view Text,
                            int64_t LostBytes, int64_t LostLines) {
  const int32_t Record = FUnitManager.ActionsList().Count();
  // Read before Add, which may be what starts the leaving out. Comparing before and after gives a
  // team one such mark, at the first cut, behind the notes kept from the same call.
  const bool WasCut = FNoteBook.LeftOut(Team);
  for (TNote& Note : FNoteBook.Add(Team, Entry, FRound, Text, LostBytes, LostLines))
    FLines.push_back({Record, TLineMark::Noted, std::move(Note)});
  if (!WasCut && FNoteBook.LeftOut(Team))
    FLines.push_back({Record, TLineMark::LeftOut, TNote{Team, Entry, FRound, ""}});
}

nlohmann::ordered_json TReplayRecorder::Line(const TLineMark& Mark) const {
  switch (Mark.Kind) {
    case TLineMark::Turn:
      return {{"type", "turn"}, {"round", Mark.Note.Round}, {"team", Mark.Note.Team}};
    case TLineMark::Noted:
      return NoteLine(Mark.Note);
    case TLineMark::Finalize:
      return {{"type", "finalize"}};
    case TLineMark::LeftOut:
      break;
  }
  // The text is made at writing time from the note book's current figures, so a live line counts
  // less than one written after the match. The dereference holds because such a mark is stored
  // only once LeftOut has a value for the team.
  TNote Note = Mark.Note;
  Note.Text = LeftOutText(*FNoteBook.LeftOut(Note.Team));
  return NoteLine(Note);
}

void TReplayRecorder::FinalizeBegins() {
  FLines.push_back({FUnitManager.ActionsList().Count(), TLineMark::Finalize, TNote{}});
}

TReplayRecorder::TRosterPlaces TReplayRecorder::RosterPlaces() const {
  TRosterPlaces Places;
  // Places count from 0 in list order.
  for (const auto& Unit : FUnitManager.GetUnitsList())
    Places.emplace(Unit.Get(), int32_t(Places.size()));
  return Places;
}

// Before each mark come the records below its count; marks with equal counts keep the order they
// were stored in. With marks at 0, 0 and 3 and Records 5, the output is two marks, records 0 to 2,
// the third mark, then records 3 and 4. Written moves along, so a later call with the same object
// repeats nothing. A unit absent from RosterPlace makes at() throw.
void TReplayRecorder::WriteLines(std::ostream& Stream, const TRosterPlaces& RosterPlace,
                                 TWritten& Written, size_t Marks, int32_t Records) const {
  const TActionList& Log = FUnitManager.ActionsList();
  const auto RecordsUpTo = [&](int32_t End) {
    for (; Written.Records < End; ++Written.Records) {
      const TAction Action = Log.Item(Written.Records);
      Stream << JsonText(RecordLine(Action, RosterPlace.at(Action.FUnit.Get()))) << '\n';
    }
  };
  for (; Written.Marks < Marks; ++Written.Marks) {
    RecordsUpTo(FLines[Written.Marks].Record);
    Stream << JsonText(Line(FLines[Written.Marks])) << '\n';
  }
  RecordsUpTo(Records);
}

void TReplayRecorder::WriteResult(std::ostream& Stream, const nlohmann::ordered_json& Result) {
  // Set first because ordered JSON keeps insertion order.
  nlohmann::ordered_json Last = {{"type", "result"}};
  for (const auto& [Key, Value] : Result.items())
    Last[Key] = Value;
  Stream << JsonText(Last) << '\n';
}

void TReplayRecorder::Write(std::ostream& Stream, const nlohmann::ordered_json& Header,
                            const nlohmann::ordered_json& Result) const {
  Stream << JsonText(Header) << '\n';
  // A fresh position, independent of any live writing.
  TWritten Written;
  WriteLines(Stream, RosterPlaces(), Written, FLines.size(), FUnitManager.ActionsList().Count());
  WriteResult(Stream, Result);
}

void TReplayRecorder::WriteLive(std::ostream& Stream, const nlohmann::ordered_json& Header) {
  if (!FLive) {
    // The roster is whole once the armies are made, before any turn.
    FLiveRosterPlace = RosterPlaces();
    Stream << JsonText(Header) << '\n';
    FLive = TWritten{};
  }
  // Records past the latest mark are held back: with that mark at 12, records 0 to 11 go out.
  // Without marks, only the header does.
  const int32_t Records = FLines.empty() ? FLive->Records : FLines.back().Record;
  WriteLines(Stream, FLiveRosterPlace, *FLive, FLines.size(), Records);
  Stream.flush();
}

void TReplayRecorder::EndLive(std::ostream& Stream, const nlohmann::ordered_json& Header,
                              const nlohmann::ordered_json& Result) {
  WriteLive(Stream, Header);
  // The marks are all out by now, so this adds just the records after the last one.
  WriteLines(Stream, FLiveRosterPlace, *FLive, FLines.size(), FUnitManager.ActionsList().Count());
  WriteResult(Stream, Result);
  Stream.flush();
}
