// Sprites: where they start, how they slide, turn, flash and show their health.
#include <gtest/gtest.h>

#include "display/uColor.h"
#include "tests/display/uDisplayFixture.h"

namespace {

// Team 1's marking colour over an opaque picture.
bool IsMarkedRed(uint32_t Pixel) {
  // The limits leave room for the marking's alpha of 254: over a grey of 0x40 the blend gives red
  // 254 and green and blue 0. The half-transparent marking of a damaged unit gives a red of about
  // 159 and fails the test.
  return ((Pixel >> 16) & 0xFF) >= 0xF0 && ((Pixel >> 8) & 0xFF) < 0x10 && (Pixel & 0xFF) < 0x10;
}

class SpriteTest : public TDisplayTest {};

// Plain TEST, without the fixture: colours need neither the engine nor a field.
TEST(MarkingColorTest, TeamsPaintInTheirColoursWithAlpha254AndHalfWhileDamaged) {
  EXPECT_EQ(NormalMarkingColor(1), 0xFEFF0000u);
  EXPECT_EQ(DamagedMarkingColor(1), 0x7FFF0000u);
  EXPECT_EQ(NormalMarkingColor(2), 0xFE0000FFu);
  EXPECT_EQ(DamagedMarkingColor(2), 0x7F0000FFu);
}

TEST(ColorTest, ArithmeticClampsAndConversionTruncates) {
  // 0x80 stands for 128 / 255, just above one half, so the doubled value passes 1 and has to be
  // clamped.
  const TQuadColor Half = TQuadColor::FromARGB(0x80808080);
  EXPECT_EQ((Half + Half).ToARGB(), 0xFFFFFFFFu) << "a sum above 1 becomes 1";
  EXPECT_EQ((Half - TQuadColor::FromARGB(0xFFFFFFFF)).ToARGB(), 0u) << "below 0 becomes 0";
  EXPECT_EQ(TQuadColor::FromARGB(0x12345678).ToARGB(), 0x12345678u) << "bytes round-trip";
}

TEST_F(SpriteTest, StartsOnItsUnitsCellFacingTheEnemy) {
  struct TCase {
    int32_t Team;
    TPoint Cell;
    double X, Y;
    TDirection Facing;
  };
  const TCase Cases[] = {{1, {0, 5}, 0, 400, dRight}, {2, {7, 2}, 560, 160, dLeft}};
  for (const TCase& Case : Cases) {
    ASSERT_TRUE(Manager->AddUnit(utTank, Case.Cell, Case.Team));
    // One frame after each arrival makes the sprites in roster order, so Sprite(I) belongs to
    // Cases[I].
    Frame(0.016);
  }
  for (size_t I = 0; I < std::size(Cases); ++I) {
    EXPECT_EQ(Sprite(I)->X(), Cases[I].X);
    EXPECT_EQ(Sprite(I)->Y(), Cases[I].Y);
    EXPECT_EQ(Sprite(I)->Direction(), Cases[I].Facing);
    EXPECT_EQ(Sprite(I)->ShotFrame(), -1) << "no flash before any shot";
  }
}

TEST_F(SpriteTest, MoveEndsExactlyOnTheTargetCellWhateverTheFrameTimes) {
  // A move lasts 0.5 s, and each list reaches that only with its last entry: 31 frames of 0.016
  // make 0.496 and the 32nd makes 0.512. The last list lands on 0.5 itself, so reaching the
  // duration must already end the move.
  const std::vector<std::vector<double>> FrameTimes = {std::vector<double>(32, 0.016),
                                                       {0.007, 0.031, 0.2, 0.013, 0.3},
                                                       {0.9},
                                                       {0.1, 0.1, 0.1, 0.1, 0.1}};
  for (const auto& Times : FrameTimes) {
    // A fresh log for each list makes the arrival record 0 and the move record 1, the numbers
    // checked below.
    SetUp();
    ASSERT_TRUE(Manager->AddUnit(utTank, {0, 1}, 1));
    Frame(0.016);
    Manager->SetTeamTurn(1);
    ASSERT_TRUE(Unit(0)->Move(dDown));
    for (size_t I = 0; I < Times.size(); ++I) {
      EXPECT_EQ(Replay().FrameCounter(), 1) << "the move is still under way before frame " << I;
      Frame(Times[I]);
    }
    EXPECT_EQ(Replay().FrameCounter(), 2) << "the move ends in its last frame";
    EXPECT_EQ(Sprite(0)->X(), 0);
    // At 160 pixels a second a single frame of 0.9 s would carry the sprite 144 pixels, far past
    // the cell, if the end were not pinned to the target.
    EXPECT_EQ(Sprite(0)->Y(), 160) << "the sprite snaps onto cell (0, 2)";
  }
}

TEST_F(SpriteTest, MoveTurnsInItsFirstFrameAndSlidesEightyPixelsPerHalfSecond) {
  ASSERT_TRUE(Manager->AddUnit(utSoldier, {1, 1}, 1));
  Frame(0.016);  // the sprite takes the unit's cell as it is when the arrival is replayed
  Manager->SetTeamTurn(1);
  ASSERT_TRUE(Unit(0)->Move(dDown));
  Frame(0.05);
  EXPECT_EQ(Sprite(0)->Direction(), dDown);
  // With the frame above, these make 0.25 s, half of the move and so 40 of its 80 pixels. The
  // frame that turns the sprite counts towards the slide.
  for (int I = 0; I < 4; ++I)
    Frame(0.05);
  EXPECT_DOUBLE_EQ(Sprite(0)->Y(), 80 + 40);
  EXPECT_DOUBLE_EQ(Sprite(0)->X(), 80);
}

TEST_F(SpriteTest, TankTurnsInTheFirstFrameThenFlashesFramesZeroToThreeAtTheLeftOffset) {
  // All six frames have one colour, so the pixel check below does not depend on which frame is
  // showing.
  BangTexture = MakeSolidTexture(24, std::vector<uint32_t>(6, 0xFFFF00FF));
  ASSERT_TRUE(Manager->AddUnit(utTank, {6, 0}, 1));
  Manager->SetTeamTurn(1);
  ASSERT_TRUE(Unit(0)->Shoot(0, 0));
  // The first frame replays the arrival, facing right as team 1 does; the second begins the shot
  // to the left.
  Frame(0.016);
  Frame(0.016);
  EXPECT_EQ(Sprite(0)->Direction(), dLeft) << "the first frame of the shot turns the tank";
  EXPECT_EQ(Sprite(0)->ShotFrame(), -1) << "a turning tank shows no flash yet";
  std::vector<int32_t> Seen;
  while (Replay().FrameCounter() == 1) {
    Frame(0.016);
    // The counter is read again because the frame just drawn may have ended the shot, and its -1
    // is not part of the flash. Repeats of a frame number are skipped.
    if (Replay().FrameCounter() == 1 && (Seen.empty() || Seen.back() != Sprite(0)->ShotFrame()))
      Seen.push_back(Sprite(0)->ShotFrame());
    if (Sprite(0)->ShotFrame() == 1) {
      // The tank's cell starts at x = 480. The flash is drawn 10 pixels left of it and 20 down,
      // and 12 more each way reach the middle of its 24 pixels.
      EXPECT_EQ(PixelAt(480 - 10 + 12, 20 + 12), 0xFFFF00FFu) << "the flash is left of the tank";
    }
  }
  EXPECT_EQ(Seen, (std::vector<int32_t>{0, 1, 2, 3}));
  EXPECT_EQ(Sprite(0)->ShotFrame(), -1) << "a finished shot leaves no flash";
}

TEST_F(SpriteTest, ArtilleryFiresWithoutTurning) {
  ASSERT_TRUE(Manager->AddUnit(utArtillery, {6, 6}, 1));
  Manager->SetTeamTurn(1);
  // The target lies to the left while team 1 faces right, so a turn would show.
  ASSERT_TRUE(Unit(0)->Shoot(1, 6));
  Frame(0.016);
  Frame(0.016);
  EXPECT_EQ(Sprite(0)->Direction(), dRight);
  EXPECT_EQ(Sprite(0)->ShotFrame(), 0) << "artillery flashes from the shot's first frame";
}

TEST_F(SpriteTest, ShotAtTheShootersOwnCellKeepsTheFacingAndFlashes) {
  ASSERT_TRUE(Manager->AddUnit(utTank, {6, 6}, 2));
  Manager->SetTeamTurn(2);
  // A shot at its own cell gives no direction to turn to, so the flash starts in the shot's first
  // frame, without a frame spent on turning.
  ASSERT_TRUE(Unit(0)->Shoot(6, 6));
  Frame(0.016);
  Frame(0.016);
  EXPECT_EQ(Sprite(0)->Direction(), dLeft);
  EXPECT_EQ(Sprite(0)->ShotFrame(), 0);
}

TEST_F(SpriteTest, SoldierShowsFewerFiguresAsItLosesHealth) {
  // The white frames take the team's colour unchanged when multiplied by it, while the grey ones
  // can never pass for a marking.
  UnitTexture(utSoldier) = MakeSolidTexture(40, {0xFF404040, 0xFF404040, 0xFF404040, 0xFF404040,
                                                 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF});
  struct TCase {
    int32_t Damage;
    bool A, B;
  };
  const TCase Cases[] = {{0, true, true},   {1, false, true},  {3, false, true},
                         {4, false, false}, {6, false, false}, {8, false, false}};
  for (const TCase& Case : Cases) {
    SetUp();
    ASSERT_TRUE(Manager->AddUnit(utSoldier, {0, 0}, 1));
    // The damage comes before the arrival is replayed, so the new sprite starts with the reduced
    // health and in its normal look.
    Unit(0)->TakeDamage(Case.Damage);
    Frame(0.016);
    // A soldier starts with 6. The last case takes it to -2, and the sprite has to report that
    // number without clamping it.
    const int32_t Health = 6 - Case.Damage;
    // The three sample points are chosen where the 40-pixel figures do not overlap, so each tells
    // of one figure alone.
    EXPECT_EQ(IsMarkedRed(PixelAt(30 + 20, 0 + 10)), Case.A) << "figure A at health " << Health;
    EXPECT_EQ(IsMarkedRed(PixelAt(0 + 10, 30 + 20)), Case.B) << "figure B at health " << Health;
    EXPECT_TRUE(IsMarkedRed(PixelAt(40 + 10, 40 + 10))) << "figure C always, health " << Health;
    EXPECT_EQ(Sprite(0)->Health(), Health);
  }
}

TEST_F(SpriteTest, MarkingsOfTeamTwoArePaintedInBlue) {
  UnitTexture(utTank) = MakeSolidTexture(80, {0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000,
                                              0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF});
  ASSERT_TRUE(Manager->AddUnit(utTank, {7, 0}, 2));
  Frame(0.016);
  const uint32_t Marked = PixelAt(560 + 10, 10);
  EXPECT_EQ(Marked & 0x00FFFF00, 0u) << "no red or green in team 2's markings";
  // An alpha of 254 over black gives a blue of 0xFE; the limit allows one step of rounding below
  // that.
  EXPECT_GE(Marked & 0xFF, 0xFDu) << "the blue marking nearly covers the black picture";
}

}  // namespace
