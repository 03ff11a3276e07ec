// The display's side of the log while a match is played on another thread: it counts the
// records, copies them out and reads each copied record's unit, as the replay does.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tests/rules/random_match.h"
#include "tests/rules/rules_oracle.h"

namespace {

bool OnTheField(TPoint Cell) {
  return Cell.X >= 0 && Cell.X < 8 && Cell.Y >= 0 && Cell.Y < 8;
}

// Reads a record and its unit the way the replay does; false when anything is torn or missing.
bool IsWhole(const TAction& Record) {
  IInternalWarUnit* Unit = Record.FUnit.Get();
  if (Record.ActionType > atExplosion || !Unit) return false;
  const int32_t Team = Unit->Team();
  const TWarUnitType Kind = Unit->UnitType();
  const TPoint Cell = Unit->Coordinate();
  const int32_t Health = Unit->Health();
  if (Team < 1 || Team > 2 || Kind < utSoldier || Kind > utArtillery) return false;
  if (!OnTheField(Cell) || Health > FullHealth(Kind)) return false;
  if (Record.ActionType == atAdd)
    return Record.Health == FullHealth(Kind) && Record.BeginPoint == Record.EndPoint &&
           OnTheField(Record.BeginPoint);
  return true;
}

TEST(ConcurrentLog, DisplayCopiesWholeRecordsWhileTheMatchAppends) {
  for (uint32_t Seed = 1; Seed <= 4; ++Seed) {
    TRandomMatch Match(Seed, 3000);
    const TActionList& Log = Match.Manager().ActionsList();
    std::atomic<bool> Finished{false};
    std::thread Player([&Match, &Finished] {
      while (Match.Step().Kind != TStepKind::Finished)
        continue;
      Finished = true;
    });
    int32_t Read = 0;
    int32_t Broken = 0;
    while (!Finished || Read < Log.Count()) {
      const int32_t Count = Log.Count();
      for (; Read < Count; ++Read)
        Broken += IsWhole(Log.Item(Read)) ? 0 : 1;
      std::this_thread::yield();
    }
    Player.join();
    EXPECT_EQ(Broken, 0) << "every record copied during match " << Seed << " is whole";
    EXPECT_EQ(Read, Log.Count()) << "the display reaches the end of the log";
  }
}

}  // namespace
