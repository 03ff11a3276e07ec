/*
 * Applies records in order to plain data, so a later cell or health value replaces an earlier one;
 * shots and explosions change nothing here.
 */
#include "replay/uReplayBoard.h"

#include <algorithm>

#include "model/uUnitKinds.h"

std::vector<TBoardUnit> BoardAfter(const TReplay& Replay, size_t Count) {
  std::vector<TBoardUnit> Board;
  for (const TReplayUnit& Unit : Replay.Roster)
    Board.push_back({Unit.Kind, Unit.Team, {-1, -1}, UnitKind(Unit.Kind).Health});
  Count = std::min(Count, Replay.Records.size());
  for (size_t I = 0; I < Count; ++I) {
    const TReplayRecord& Record = Replay.Records[I];
    // Board is filled in roster order, so Record.Unit must be an index into the roster.
    TBoardUnit& Unit = Board[size_t(Record.Unit)];
    switch (Record.Type) {
      case atAdd:
      case atMove:
        Unit.Cell = Record.End;
        break;
      case atTakeDamage:
        Unit.Health = Record.Health;
        break;
      case atDie:
        Unit.Dead = true;
        break;
      case atShoot:
      case atExplosion:
        break;
    }
  }
  return Board;
}
