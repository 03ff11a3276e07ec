// The action log: a new log is empty, and records come out as they went in, in order, each
// keeping its unit alive.
#include <gtest/gtest.h>

#include <vector>

#include "model/uActionLog.h"
#include "model/uArtillery.h"
#include "model/uSoldier.h"
#include "model/uTank.h"
#include "tests/model/model_test_support.h"

namespace {

TEST(ActionLog, NewLogHoldsNoRecord) {
  const TActionList Log;
  EXPECT_EQ(Log.Count(), 0) << "a new log holds no record";
}

TEST(ActionLog, RecordsComeOutInOrderWithTheSameFieldsAndUnit) {
  TActionList Log;
  TSoldier& Soldier = NewUnit<TSoldier>(0, 1, 1);
  TTank& Tank = NewUnit<TTank>(7, 2, 2);
  TArtillery& Artillery = NewUnit<TArtillery>(0, 3, 1);
  using R = TRef<IInternalWarUnit>;
  // Each record takes its own reference through Retain, and units recur: the tank is in three
  // records and the artillery in two, so six records name three units. Where the begin and end
  // points differ, swapping them would show.
  const std::vector<TAction> Records = {
      {atAdd, {0, 1}, {0, 1}, R::Retain(&Soldier), 6},
      {atMove, {7, 2}, {6, 2}, R::Retain(&Tank), 9},
      {atShoot, {0, 3}, {1, 2}, R::Retain(&Artillery), 4},
      {atExplosion, {1, 2}, {3, 4}, R::Retain(&Artillery), 4},
      {atTakeDamage, {6, 2}, {6, 2}, R::Retain(&Tank), -2},
      {atDie, {6, 2}, {6, 2}, R::Retain(&Tank), -2},
  };
  for (const TAction& Record : Records)
    Log.Add(Record);
  // The loop below runs to Log.Count() and indexes Records with it, so a count that is too large
  // must stop the test here, and a count of 0 would let the loop pass without checking anything.
  ASSERT_EQ(Log.Count(), static_cast<int32_t>(Records.size()));
  for (int32_t I = 0; I < Log.Count(); ++I) {
    const TAction Copy = Log.Item(I);
    const TAction& Sent = Records[I];
    EXPECT_EQ(Copy.ActionType, Sent.ActionType) << "record " << I;
    EXPECT_EQ(Copy.BeginPoint, Sent.BeginPoint) << "record " << I;
    EXPECT_EQ(Copy.EndPoint, Sent.EndPoint) << "record " << I;
    // Compares addresses: the copy must name the very same unit, not one that looks alike.
    EXPECT_EQ(Copy.FUnit.Get(), Sent.FUnit.Get()) << "record " << I << " names its unit";
    EXPECT_EQ(Copy.Health, Sent.Health) << "record " << I;
  }
}

TEST(ActionLog, EachRecordHoldsAReferenceToItsUnit) {
  TActionList Log;
  TSoldier& Soldier = NewUnit<TSoldier>(0, 1, 1);
  // A unit pins itself, so its count does not start at 0; the checks below are made relative to
  // this number.
  const uint32_t Before = Soldier.RefCount();
  {
    // Record holds a reference of its own until the inner block ends. With the two copies in the
    // log that makes Before + 3 inside the block and Before + 2 after it.
    TAction Record{atAdd, {0, 1}, {0, 1}, TRef<IInternalWarUnit>::Retain(&Soldier), 6};
    Log.Add(Record);
    Log.Add(Record);
  }
  EXPECT_EQ(Soldier.RefCount(), Before + 2) << "the log's copies keep their unit referenced";
  {
    // The named copy keeps its reference up to the closing brace, so the count rises to Before + 3
    // and then falls back.
    const TAction Copy = Log.Item(0);
    EXPECT_EQ(Soldier.RefCount(), Before + 3) << "a copy read out shares the reference";
  }
  EXPECT_EQ(Soldier.RefCount(), Before + 2);
}

}  // namespace
