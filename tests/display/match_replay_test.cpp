// A whole recorded match replays to its last record, and the board it ends on is the battle's.
#include <gtest/gtest.h>

#include "tests/display/uDisplayFixture.h"
#include "tests/display/uRecordedMatch.h"

namespace {

// The match is played to its end on the fixture's Manager, and only then does the replay catch up.
// What the replay shows is then compared with the battle's own units, through the unit each sprite
// refers to.
class MatchReplayTest : public TDisplayTest {};

TEST_F(MatchReplayTest, WholeMatchReplaysToItsLastRecordAndEndsOnTheFinalBoard) {
  const TMatchResult Result = PlayRecordedMatch(*Manager);
  ASSERT_EQ(Result.Outcome, TMatchOutcome::Finished);
  CatchUp(0.1);
  EXPECT_EQ(Replay().FrameCounter(), Replay().ActionsList().Count());
  int32_t Living = 0;
  // Dead units stay in the list, so the living ones are counted one by one.
  for (const auto& Unit : Manager->GetUnitsList())
    Living += !Unit->IsDead();
  ASSERT_EQ(Replay().DrawObjects().size(), size_t(Living)) << "one sprite for each living unit";
  for (const auto& Sprite : Replay().DrawObjects()) {
    // A cell is 80 pixels wide, so a unit in column 3 needs its sprite at exactly 240.
    EXPECT_EQ(Sprite->X(), Sprite->Unit()->Coordinate().X * 80.0) << "every sprite on its cell";
    EXPECT_EQ(Sprite->Y(), Sprite->Unit()->Coordinate().Y * 80.0);
    EXPECT_EQ(Sprite->Health(), Sprite->Unit()->Health()) << "showing its unit's health";
    EXPECT_EQ(Sprite->ShotFrame(), -1);
    EXPECT_FALSE(Sprite->DrawDamaged());
  }
  EXPECT_TRUE(Replay().Effects().empty());
}

}  // namespace
