// The replay of the action log: one record at a time, at fixed durations, in the order logged.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "engine/QuadObject.h"
#include "tests/display/uDisplayFixture.h"

namespace {

// Records where each flare is drawn, in drawing order: pixels cannot tell which of two
// flares on different cells came first.
class TRecordingTexture : public TQuadObject<IQuadTexture> {
 public:
  // The recorder needs no picture: a test can put it in place of a real texture without a file or
  // a device.
  void LoadFromFile(uint8_t, const char*, int32_t, int32_t, int32_t) override {}
  void Draw(double X, double Y, uint32_t) override { Draws.push_back({X, Y}); }
  void DrawFrame(double X, double Y, uint16_t, uint32_t) override { Draws.push_back({X, Y}); }
  const char* LoadError() override { return nullptr; }
  std::vector<std::pair<double, double>> Draws;
};

class ReplayTest : public TDisplayTest {
 protected:
  // Records the rules would never write, in a log of the test's own that PlayLog plays.
  void Append(TActionType Type, IInternalWarUnit* Unit, TPoint Cell) {
    // The given cell fills both cell fields of the record, so an appended record has no separate
    // start and target.
    Script.Add(TAction{Type, Cell, Cell, TRef<IInternalWarUnit>::Retain(Unit), 1});
  }

  TActionList Script;
};

TEST_F(ReplayTest, NewReplayerStartsEmptyAndStill) {
  EXPECT_EQ(Replay().ActionsList().Count(), 0);
  EXPECT_TRUE(Replay().DrawObjects().empty());
  EXPECT_TRUE(Replay().Effects().empty());
  EXPECT_EQ(Replay().FrameCounter(), 0);
  EXPECT_EQ(Replay().CurrentTimer(), 0);
}

// An arrival takes exactly one frame to replay, however short, and a frame never goes on to the
// next record. After the second frame there are two sprites, although all three arrivals were
// logged beforehand.
TEST_F(ReplayTest, ThreeArrivalsMakeOneSpritePerFrame) {
  for (int32_t Y = 0; Y < 3; ++Y)
    ASSERT_TRUE(Manager->AddUnit(utSoldier, {0, Y}, 1));
  for (size_t Made = 1; Made <= 3; ++Made) {
    Frame(0.016);
    EXPECT_EQ(Replay().DrawObjects().size(), Made);
  }
}

TEST_F(ReplayTest, AnIdleReplayKeepsDrawingAndResumesInTheFrameAfterANewRecord) {
  ASSERT_TRUE(Manager->AddUnit(utTank, {0, 0}, 1));
  CatchUp(0.016);
  // The log is used up here, so the next frame has no record to advance.
  const std::vector<uint32_t> Before = Pixels();
  Frame(0.016);
  EXPECT_EQ(Pixels(), Before) << "an idle replay draws the same board";
  EXPECT_EQ(Replay().DrawObjects().size(), 1u);
  Manager->SetTeamTurn(1);
  ASSERT_TRUE(Unit(0)->Move(dDown));
  Frame(0.016);
  // The timer holds only this frame's time. If the idle frame before it had been counted too, the
  // move would start partway through.
  EXPECT_DOUBLE_EQ(Replay().CurrentTimer(), 0.016) << "the new record starts at once";
}

TEST_F(ReplayTest, HitShowsTheNewHealthAtOnceAndBlinksInFifthsOfASecond) {
  ASSERT_TRUE(Manager->AddUnit(utSoldier, {0, 1}, 1));
  ASSERT_TRUE(Manager->AddUnit(utTank, {0, 4}, 2));
  Manager->SetTeamTurn(2);
  ASSERT_TRUE(Unit(1)->Shoot(0, 0));  // up the column: the soldier at (0, 1) is struck
  // Two frames replay the two arrivals. The shot is then run to its end, so that the loop below
  // starts on the first frame of the damage record.
  Frame(0.016);
  Frame(0.016);
  FinishRecord(0.016);  // the shot
  ASSERT_EQ(Replay().ActionsList().Item(Replay().FrameCounter()).ActionType, atTakeDamage);
  while (Replay().ActionsList().Item(Replay().FrameCounter()).ActionType == atTakeDamage) {
    Frame(0.01);
    const double T = Replay().CurrentTimer();
    // A timer back at zero means that this frame ended the record. Leaving now also keeps the loop
    // condition from asking for an item beyond the end of the log.
    if (T == 0) break;
    EXPECT_EQ(Sprite(0)->Health(), 3) << "the soldier loses 3 in one hit";
    const double Phase = T / 0.2;
    // Added steps of 0.01 reach 0.2 or 0.4 only to within rounding, so on a boundary either look
    // could be right and neither is checked.
    if (std::abs(Phase - std::round(Phase)) < 1e-9) continue;  // on a boundary
    // Even fifths show the damaged look: 0.05 s gives phase 0.25 and floor 0, damaged; 0.25 s
    // gives 1.25 and floor 1, normal.
    const bool Damaged = static_cast<int64_t>(std::floor(Phase)) % 2 == 0;
    EXPECT_EQ(Sprite(0)->DrawDamaged(), Damaged) << "at " << T << " s of the hit";
  }
  EXPECT_FALSE(Sprite(0)->DrawDamaged()) << "the blink ends in the normal look";
}

TEST_F(ReplayTest, EffectSitsNearTheMiddleOfItsCellAndEndsAtZeroAndAtItsLifetime) {
  TRef<TRecordingTexture> Flare = TRef<TRecordingTexture>::Retain(new TRecordingTexture);
  const TDrawEffect Effect(TRef<IQuadTexture>(Flare), 0.6, 3, 2);
  // A cell is 80 pixels wide and the flare starts 30 pixels into it: 3 * 80 + 30 = 270, and 2 * 80
  // + 30 = 190.
  EXPECT_EQ(Effect.X(), 270);
  EXPECT_EQ(Effect.Y(), 190);
  EXPECT_FALSE(Effect.Draw(0));
  EXPECT_FALSE(Effect.Draw(0.6));
  EXPECT_FALSE(Effect.Draw(0.7));
  EXPECT_TRUE(Flare->Draws.empty()) << "an effect that is over draws nothing";
  EXPECT_TRUE(Effect.Draw(0.3));
  EXPECT_EQ(Flare->Draws.size(), 1u);
}

TEST_F(ReplayTest, BlastMakesNineEffectsColumnByColumnDrawnInReverseAndGoneWithTheRecord) {
  TRef<TRecordingTexture> Flare = TRef<TRecordingTexture>::Retain(new TRecordingTexture);
  BangTexture = TRef<IQuadTexture>(Flare);
  ASSERT_TRUE(Manager->AddUnit(utArtillery, {0, 0}, 1));
  Manager->SetTeamTurn(1);
  ASSERT_TRUE(Unit(0)->Shoot(3, 5));  // the block from (2, 4) to (4, 6)
  Frame(0.016);
  FinishRecord(0.016);
  // The shot draws its own flash with BangTexture, so those draws are dropped before the
  // explosion's first frame.
  Flare->Draws.clear();
  Frame(0.016);
  std::vector<std::pair<double, double>> Made;
  for (const TDrawEffect& Effect : Replay().Effects())
    Made.push_back({Effect.X(), Effect.Y()});
  std::vector<std::pair<double, double>> Expected;
  // X is the outer loop because the order is compared as well: (2, 4) comes first at (190, 350),
  // then (2, 5), and (4, 6) comes last at (350, 510).
  for (int32_t X = 2; X <= 4; ++X)
    for (int32_t Y = 4; Y <= 6; ++Y)
      Expected.push_back({X * 80.0 + 30, Y * 80.0 + 30});
  EXPECT_EQ(Made, Expected);
  std::vector<std::pair<double, double>> Drawn(Flare->Draws.end() - 9, Flare->Draws.end());
  const std::vector<std::pair<double, double>> Reversed(Expected.rbegin(), Expected.rend());
  EXPECT_EQ(Drawn, Reversed) << "the flares are drawn from the last made to the first";
  FinishRecord(0.016);
  EXPECT_TRUE(Replay().Effects().empty()) << "no flare outlives its explosion";
  // BangTexture is not a member of the fixture and would otherwise keep the recorder beyond this
  // test.
  BangTexture.Reset();
}

// Shots the rules accept, aimed so that the blast reaches the largest or the smallest coordinate:
// the replay makes exactly the nine cells of the logged block, once each, and then none.
TEST_F(ReplayTest, BlastAtTheEdgeOfTheCoordinatesMakesExactlyItsNineCells) {
  constexpr int32_t Max = INT32_MAX, Min = INT32_MIN;
  const TPoint Targets[] = {{0, Max - 1}, {Max - 1, 3}, {Max - 1, Max - 1}, {Min + 1, Min + 1}};
  for (const TPoint Target : Targets) {
    // Each target gets a new manager and replayer, so the record counter starts from zero again.
    SetUp();
    ASSERT_TRUE(Manager->AddUnit(utArtillery, {0, 0}, 1));
    Manager->SetTeamTurn(1);
    ASSERT_TRUE(Unit(0)->Shoot(Target.X, Target.Y)) << Target.X << ", " << Target.Y;
    // The first call finishes the arrival and the second the shot, which leaves the explosion as
    // the current record.
    FinishRecord(0.016);
    FinishRecord(0.016);
    ASSERT_EQ(Replay().ActionsList().Item(Replay().FrameCounter()).ActionType, atExplosion);
    Frame(0.016);
    std::vector<std::pair<double, double>> Made, Expected;
    for (const TDrawEffect& Effect : Replay().Effects())
      Made.push_back({Effect.X(), Effect.Y()});
    // Offsets in 64 bits keep the loop from stepping past the largest int32_t. The pixel position,
    // up to 2147483647 * 80 + 30, is worked out in double, which holds it exactly.
    for (int64_t DX = -1; DX <= 1; ++DX)
      for (int64_t DY = -1; DY <= 1; ++DY)
        Expected.push_back({double(Target.X + DX) * 80 + 30, double(Target.Y + DY) * 80 + 30});
    EXPECT_EQ(Made, Expected) << "at " << Target.X << ", " << Target.Y;
    FinishRecord(0.016);
    EXPECT_TRUE(Replay().Effects().empty());
    EXPECT_EQ(Replay().FrameCounter(), Replay().ActionsList().Count());
  }
}

TEST_F(ReplayTest, DeathWithoutASpriteStillMovesOn) {
  ASSERT_TRUE(Manager->AddUnit(utTank, 1));
  ASSERT_TRUE(Manager->AddUnit(utTank, 1));
  Append(atAdd, Unit(0), {0, 0});
  Append(atAdd, Unit(1), {0, 1});
  Append(atDie, Unit(0), {0, 0});
  // The first death has already removed this unit's sprite, so this record finds none to act on
  // and must still be counted.
  Append(atDie, Unit(0), {0, 0});
  PlayLog(&Script);
  CatchUp(0.016);
  EXPECT_EQ(Replay().FrameCounter(), 4);
  ASSERT_EQ(Replay().DrawObjects().size(), 1u);
  EXPECT_EQ(Sprite(0)->Unit(), Unit(1)) << "only the dead unit's sprite left the board";
}

}  // namespace
