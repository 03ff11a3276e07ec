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

nlohmann::ordered_json Army(const TReplayMatch& Match, size_t First) {
  nlohmann::ordered_json Counts;
  for (size_t Kind = 0; Kind < ArmyKindCount; ++Kind)
    Counts[ArmyKinds[Kind].Army] = Match.Armies[First + Kind];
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
      {"armies", {{"1", Army(Match, 0)}, {"2", Army(Match, ArmyKindCount)}}},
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

void TReplayRecorder::TurnBegins(int32_t Round, int32_t Team) {
  FTurns.push_back({Round, Team, FUnitManager.ActionsList().Count()});
}

void TReplayRecorder::FinalizeBegins() {
  FFinalizeRecord = FUnitManager.ActionsList().Count();
}

void TReplayRecorder::Write(std::ostream& Stream, const nlohmann::ordered_json& Header,
                            const nlohmann::ordered_json& Result) const {
  std::unordered_map<const IInternalWarUnit*, int32_t> RosterPlace;
  for (const auto& Unit : FUnitManager.GetUnitsList())
    RosterPlace.emplace(Unit.Get(), int32_t(RosterPlace.size()));
  Stream << JsonText(Header) << '\n';
  auto Turn = FTurns.begin();
  const auto TurnLinesUpTo = [&](int32_t Record) {
    for (; Turn != FTurns.end() && Turn->FirstRecord <= Record; ++Turn)
      Stream << JsonText(nlohmann::ordered_json{
                    {"type", "turn"}, {"round", Turn->Round}, {"team", Turn->Team}})
             << '\n';
  };
  const TActionList& Log = FUnitManager.ActionsList();
  const int32_t Count = Log.Count();
  const auto FinalizeLineAt = [&](int32_t Record) {
    if (FFinalizeRecord == Record)
      Stream << nlohmann::ordered_json{{"type", "finalize"}}.dump() << '\n';
  };
  for (int32_t I = 0; I < Count; ++I) {
    TurnLinesUpTo(I);
    FinalizeLineAt(I);
    const TAction Action = Log.Item(I);
    Stream << JsonText(RecordLine(Action, RosterPlace.at(Action.FUnit.Get()))) << '\n';
  }
  TurnLinesUpTo(Count);
  FinalizeLineAt(Count);
  nlohmann::ordered_json Last = {{"type", "result"}};
  for (const auto& [Key, Value] : Result.items())
    Last[Key] = Value;
  Stream << JsonText(Last) << '\n';
}
