#include "replay/uReplayLog.h"

#include <vector>

#include "model/uNewUnit.h"
#include "model/uTerrains.h"
#include "model/uUnitKinds.h"
#include "replay/uReplayBoard.h"

namespace {

TWarField* LayField(const TReplay& Replay) {
  const auto Height = int32_t(Replay.Rows.front().size()), Width = int32_t(Replay.Rows.size());
  auto* Field = new TWarField(Height, Width);
  for (int32_t Y = 0; Y < Width; ++Y)
    for (int32_t X = 0; X < Height; ++X)
      Field->SetTerrain(X, Y, TerrainByLetter(Replay.Rows[size_t(Y)][size_t(X)]).value_or(tField));
  return Field;
}

// A sprite takes its unit's cell and health when its arrival is replayed. In the live view that
// is after the whole placement, so a stand-in stands where its last arrival put it, with the
// health that arrival logged.
std::vector<TRef<IInternalWarUnit>> StandIns(const TReplay& Replay) {
  std::vector<const TReplayRecord*> Arrival(Replay.Roster.size(), nullptr);
  for (const TReplayRecord& Record : Replay.Records)
    if (Record.Type == atAdd) Arrival[size_t(Record.Unit)] = &Record;
  std::vector<TRef<IInternalWarUnit>> Units;
  for (size_t I = 0; I < Replay.Roster.size(); ++I) {
    const TReplayRecord* Record = Arrival[I];
    TRef<IInternalWarUnit> Unit = NewUnit(
        Replay.Roster[I].Kind, Record ? Record->End : TPoint{-1, -1}, Replay.Roster[I].Team);
    if (Record) Unit->TakeDamage(UnitKind(Replay.Roster[I].Kind).Health - Record->Health);
    Units.push_back(std::move(Unit));
  }
  return Units;
}

}  // namespace

TReplayLog::TReplayLog(const TReplay& Replay) : FWarField(LayField(Replay)) {
  const std::vector<TRef<IInternalWarUnit>> Units = StandIns(Replay);
  for (const TReplayRecord& Record : Replay.Records)
    FActionsList.Add(
        TAction{Record.Type, Record.Begin, Record.End, Units[size_t(Record.Unit)], Record.Health});
}
