// Pixel tests of the renderer and textures, read back through CopyLastFrame.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "tests/engine/EngineTestKit.h"

using namespace engine_test;

namespace {

// Draws small generated pictures through the engine into a frame and compares the finished pixels
// with expected values. A typical test calls Start, which makes a renderer, opens a frame and
// clears it to transparent black; gets textures from Load, which goes through a PNG on disk;
// draws; and calls Finish, which ends the frame and copies it back. Textures are not told where to
// draw: they reach the renderer that their device made last, so the order in which renderers are
// made matters. Tests that need an unusual renderer or file skip these helpers and call the device
// themselves.
constexpr uint32_t White = 0xFFFFFFFF;

// A renderer and a texture from one device, with the pictures of a test in a folder of its own.
class QuadRenderTest : public ::testing::Test {
 protected:
  // The assertion is fatal, and googletest does not run a test body after a fatal failure in
  // SetUp, so the tests may use Device without checking it again.
  void SetUp() override {
    Device = LoadDevice();
    ASSERT_TRUE(Device) << "libqei.so loads and CreateQuadDevice fills the device";
  }

  // May be called more than once in a test: each call puts a new renderer in Render, and textures
  // of the same device draw into that one from then on. The size is remembered because Finish
  // needs it for the copy.
  void Start(int32_t Width, int32_t Height) {
    FrameWidth = Width;
    FrameHeight = Height;
    Render = MakeRender(Device.Get(), Width, Height);
    ASSERT_TRUE(Render);
    Render->BeginRender();
    // Zero is also the default Background of ExpectUntouchedOutside, so a test that does not clear
    // again can check for stray pixels without naming a colour.
    Render->Clear(0);
  }

  // Ends the frame and reads it back.
  TPicture Finish() {
    Render->EndRender();
    TPicture Frame(FrameWidth, FrameHeight);
    Frame.Pixels = LastFrame(Render.Get(), FrameWidth, FrameHeight);
    // EXPECT and not ASSERT, because a fatal assertion can only stand in a function that returns
    // void.
    EXPECT_EQ(Frame.Pixels.size(), static_cast<size_t>(FrameWidth) * FrameHeight)
        << "a finished frame can be copied";
    // After a failed copy the frame still gets its full size, so that the At calls of the test
    // stay inside the vector. The odd filler colour then fails the comparisons instead of passing
    // for an empty frame.
    if (Frame.Pixels.size() != static_cast<size_t>(FrameWidth) * FrameHeight)
      Frame.Pixels.assign(static_cast<size_t>(FrameWidth) * FrameHeight, 0xDEADBEEF);
    return Frame;
  }

  // Frame sizes of 0 by 0 make the whole picture frame 0. The counter gives each picture a file of
  // its own, so a test can hold several textures without one file overwriting another.
  TRef<IQuadTexture> Load(const TPicture& Picture, int32_t PatternWidth, int32_t PatternHeight) {
    const std::string Path = Dir.File("picture" + std::to_string(++Pictures) + ".png");
    WritePng(Path, Picture);
    TRef<IQuadTexture> Texture = MakeTexture(Device.Get());
    Texture->LoadFromFile(0, Path.c_str(), PatternWidth, PatternHeight, -1);
    return Texture;
  }

  // Every pixel of Frame outside the rectangle (X, Y, W, H) is Background.
  static void ExpectUntouchedOutside(const TPicture& Frame, int32_t X, int32_t Y, int32_t W,
                                     int32_t H, uint32_t Background = 0) {
    // With W and H of 0 no pixel counts as inside, so the whole frame is checked; tests that
    // expect no draw at all rely on this.
    int Wrong = 0;
    for (int32_t Row = 0; Row < Frame.Height; ++Row)
      for (int32_t Col = 0; Col < Frame.Width; ++Col) {
        const bool Inside = Col >= X && Col < X + W && Row >= Y && Row < Y + H;
        // Wrong++ is reached only for a pixel that is already known to be wrong, so the first five
        // are reported and a frame that is wrong throughout does not flood the log.
        if (!Inside && Frame.At(Col, Row) != Background && Wrong++ < 5)
          ADD_FAILURE() << "pixel (" << Col << ", " << Row << ") outside the draw stays "
                        << Hex(Background) << ", is " << Hex(Frame.At(Col, Row));
      }
  }

  TRef<IQuadDevice> Device;
  TRef<IQuadRender> Render;
  int32_t FrameWidth = 0;
  int32_t FrameHeight = 0;
  TTempDir Dir;
  // Number of pictures that Load has written, used only for their file names.
  int Pictures = 0;
};

// A picture of opaque pixels that differ from each other.
TPicture Distinct(int32_t Width, int32_t Height) {
  TPicture Picture(Width, Height);
  // Red follows X and green follows Y. The factors 9 and 13 are odd, so neither channel repeats
  // within 256 columns or rows, even after the cut to 8 bits. Pixel (4, 0) is red 39, green 5,
  // blue 77. Alpha 255 keeps each pixel different from 0, which the tests that count drawn pixels
  // need.
  for (int32_t Y = 0; Y < Height; ++Y)
    for (int32_t X = 0; X < Width; ++X)
      Picture.At(X, Y) =
          Argb(255, static_cast<uint32_t>(X * 9 + 3) & 0xFF,
               static_cast<uint32_t>(Y * 13 + 5) & 0xFF, static_cast<uint32_t>(X * Y + 77) & 0xFF);
  return Picture;
}

TEST_F(QuadRenderTest, FrameOfTextureLandsAtItsPositionUntinted) {
  Start(64, 48);
  const TPicture Picture = Distinct(8, 8);  // four frames of 4 by 4
  TRef<IQuadTexture> Texture = Load(Picture, 4, 4);
  Texture->DrawFrame(10, 20, 1, White);  // frame 1: the top row's right half
  const TPicture Frame = Finish();
  for (int32_t Y = 0; Y < 4; ++Y)
    for (int32_t X = 0; X < 4; ++X)
      EXPECT_EQ(Frame.At(10 + X, 20 + Y), Picture.At(4 + X, Y))
          << "frame 1 pixel (" << X << ", " << Y << ") is copied unchanged to its place";
  ExpectUntouchedOutside(Frame, 10, 20, 4, 4);
}

TEST_F(QuadRenderTest, FramesAreCutRowByRowLeftToRightTopToBottom) {
  Start(32, 32);
  const TPicture Picture = Distinct(12, 8);  // 3 by 2 frames of 4 by 4
  TRef<IQuadTexture> Texture = Load(Picture, 4, 4);
  // A step of 5 for frames 4 wide leaves a free column between neighbours, so no frame hides the
  // edge of another. The last one covers columns 25 to 28 of 32.
  for (uint16_t Pattern = 0; Pattern < 6; ++Pattern)
    Texture->DrawFrame(Pattern * 5, 0, Pattern, White);
  const TPicture Frame = Finish();
  for (int32_t Pattern = 0; Pattern < 6; ++Pattern) {
    // Frame 4, for example, has 4 % 3 = 1 and 4 / 3 = 1, so it is cut from (4, 4).
    const int32_t SourceX = (Pattern % 3) * 4;
    const int32_t SourceY = (Pattern / 3) * 4;
    EXPECT_EQ(Frame.At(Pattern * 5, 0), Picture.At(SourceX, SourceY))
        << "frame " << Pattern << " starts at (" << SourceX << ", " << SourceY << ")";
    EXPECT_EQ(Frame.At(Pattern * 5 + 3, 3), Picture.At(SourceX + 3, SourceY + 3))
        << "frame " << Pattern << " ends 4 pixels further";
  }
}

TEST_F(QuadRenderTest, TintMultipliesEveryChannel) {
  Start(16, 16);
  const TPicture Picture = Distinct(6, 5);
  TRef<IQuadTexture> Texture = Load(Picture, 0, 0);
  // The three colour factors differ, so swapped channels would show. Alpha stays 0xFF, so that
  // nothing of the background mixes in.
  const uint32_t Color = 0xFF80C040;
  Texture->Draw(3, 2, Color);
  const TPicture Frame = Finish();
  for (int32_t Y = 0; Y < 5; ++Y)
    for (int32_t X = 0; X < 6; ++X)
      EXPECT_EQ(Frame.At(3 + X, 2 + Y), ExpectTint(Picture.At(X, Y), Color))
          << "pixel (" << X << ", " << Y << ") is the picture times the colour";
  ExpectUntouchedOutside(Frame, 3, 2, 6, 5);
}

TEST_F(QuadRenderTest, TeamColourPaintsAWhiteMarking) {
  Start(8, 8);
  TRef<IQuadTexture> Texture = Load(TPicture(4, 4, 0xFFFFFFFF), 0, 0);
  // Alpha 0xFE is 254: red becomes 255 * 254 / 255 = 254, and over a transparent target the alpha
  // is 254 too, which gives 0xFEFE0000.
  Texture->Draw(0, 0, 0xFEFF0000);
  const TPicture Frame = Finish();
  EXPECT_EQ(Frame.At(1, 1), 0xFEFE0000u)
      << "a white marking in 0xFEFF0000 over transparent black is that red, weighted by 254/255";
}

TEST_F(QuadRenderTest, ColourAlpha7FBlendsHalf) {
  Start(8, 8);
  Render->Clear(0xFF0000FF);  // opaque blue
  TRef<IQuadTexture> Texture = Load(TPicture(4, 4, 0xFFFF0000), 0, 0);
  // Alpha 0x7F is 127, so the picture adds 255 * 127 / 255 = 127 of red and the target keeps 255 *
  // 128 / 255 = 128 of blue. The alphas add up to 127 + 128 = 255.
  Texture->Draw(2, 2, 0x7FFFFFFF);
  const TPicture Frame = Finish();
  EXPECT_EQ(Frame.At(3, 3), 0xFF7F0080u) << "half red over blue: red 127, blue 128, opaque";
  EXPECT_EQ(Frame.At(0, 0), 0xFF0000FFu) << "outside the draw the target stays";
}

TEST_F(QuadRenderTest, PictureAlphaTimesColourAlphaBlends) {
  Start(8, 8);
  Render->Clear(0xFF000000);
  TRef<IQuadTexture> Texture = Load(TPicture(2, 2, 0x80FFFFFF), 0, 0);
  Texture->Draw(0, 0, White);
  // The two alphas multiply: 128 * 128 / 255 is about 64, so white over black gives 0x40 in each
  // colour channel.
  Texture->Draw(4, 4, 0x80FFFFFF);
  const TPicture Frame = Finish();
  EXPECT_EQ(Frame.At(0, 0), ExpectBlend(0xFF000000, 0x80FFFFFF, White))
      << "a pixel of alpha 0x80 blends about half";
  // The plain number stands beside ExpectBlend so that a mistake in the helper's own arithmetic
  // cannot agree with the same mistake in the engine.
  EXPECT_EQ(Frame.At(0, 0), 0xFF808080u);
  EXPECT_EQ(Frame.At(4, 4), ExpectBlend(0xFF000000, 0x80FFFFFF, 0x80FFFFFF))
      << "alpha 0x80 times colour alpha 0x80 blends about a quarter";
  EXPECT_EQ(Frame.At(4, 4), 0xFF404040u);
}

TEST_F(QuadRenderTest, TransparentPixelsLeaveTheTarget) {
  Start(8, 8);
  Render->Clear(0xFF112233);
  // The pixels are transparent but their colour is white, so a blend that ignored the alpha would
  // leave visible traces.
  TRef<IQuadTexture> Texture = Load(TPicture(8, 8, 0x00FFFFFF), 0, 0);
  Texture->Draw(0, 0, White);
  Texture->Draw(0, 0, 0xFF00FF00);
  const TPicture Frame = Finish();
  ExpectUntouchedOutside(Frame, 0, 0, 0, 0, 0xFF112233);
}

TEST_F(QuadRenderTest, BlendOverTransparentBlackKeepsTheCoverage) {
  Start(8, 8);
  TRef<IQuadTexture> Texture = Load(TPicture(1, 1, 0x40FF8000), 0, 0);
  // Alpha 0x40 is 64: red 255 * 64 / 255 = 64, green 128 * 64 / 255 = 32 after rounding, blue 0.
  // Alpha stays 64, which makes 0x40402000.
  Texture->Draw(5, 5, White);
  const TPicture Frame = Finish();
  EXPECT_EQ(Frame.At(5, 5), ExpectBlend(0, 0x40FF8000, White))
      << "over transparent black the colour is weighted by alpha and alpha is kept";
  EXPECT_EQ(Frame.At(5, 5), 0x40402000u);
}

// Widths 1 to 11 cover the engine's loop over groups of pixels and its remainder alike.
TEST_F(QuadRenderTest, EveryRowWidthBlendsAlike) {
  Start(16, 24);
  Render->Clear(0xFF204060);
  // This local hides the fixture's counter of the same name; Load still counts with the member.
  // The pictures are kept because the expected values are worked out only after the frame is
  // finished.
  std::vector<TPicture> Pictures;
  for (int32_t Width = 1; Width <= 11; ++Width) {
    TPicture Picture(Width, 2);
    for (int32_t X = 0; X < Width; ++X) {
      // The alpha climbs along the row from 10 to 240 at X = 10, so each pixel of a group has a
      // different weight.
      Picture.At(X, 0) = Argb(static_cast<uint32_t>(X * 23 + 10) & 0xFF, 200, 100, 50);
      // The second row cycles through opaque, transparent and half, so unlike cases stand side by
      // side within one group of pixels.
      Picture.At(X, 1) = X % 3 == 0 ? 0xFFFFFFFF : X % 3 == 1 ? 0x00FFFFFF : 0x7F00FF00;
    }
    Pictures.push_back(Picture);
    TRef<IQuadTexture> Texture = Load(Picture, 0, 0);
    // Each picture is two rows high and gets two rows of its own: width 11 lands on rows 20 and 21
    // of 24. Odd widths are drawn untinted and even ones tinted, so both ways are covered.
    Texture->Draw(1, (Width - 1) * 2, Width % 2 ? White : 0xC0FF80FF);
  }
  const TPicture Frame = Finish();
  for (int32_t Width = 1; Width <= 11; ++Width)
    for (int32_t Y = 0; Y < 2; ++Y)
      for (int32_t X = 0; X < Width; ++X) {
        const uint32_t Color = Width % 2 ? White : 0xC0FF80FF;
        const uint32_t Expected =
            ExpectBlend(0xFF204060, Pictures[static_cast<size_t>(Width - 1)].At(X, Y), Color);
        EXPECT_EQ(Frame.At(1 + X, (Width - 1) * 2 + Y), Expected)
            << "width " << Width << ", pixel (" << X << ", " << Y << ") follows the blend rule";
      }
}

TEST_F(QuadRenderTest, AFrameWithoutClearBuildsOnTheFinishedOne) {
  Start(8, 8);
  Render->Clear(0xFF102030);
  TRef<IQuadTexture> Texture = Load(TPicture(2, 2, 0xFFFFFFFF), 0, 0);
  Texture->Draw(0, 0, White);
  Render->EndRender();
  // Each step moves 2 pixels down the diagonal, so the 2 by 2 squares touch but do not overlap,
  // and a lost frame leaves a hole at its own place.
  for (int Frame = 1; Frame <= 3; ++Frame) {
    Render->BeginRender();
    Texture->Draw(2 * Frame, 2 * Frame, White);
    Render->EndRender();
  }
  // This frame has no draws. It gives Finish a frame to end and also shows that an empty frame
  // keeps the earlier picture.
  Render->BeginRender();
  const TPicture Frame = Finish();
  for (int Step = 0; Step <= 3; ++Step)
    EXPECT_EQ(Frame.At(2 * Step, 2 * Step), 0xFFFFFFFFu)
        << "the draw of frame " << Step << " is still there: frames are drawn over the last one";
  EXPECT_EQ(Frame.At(7, 0), 0xFF102030u) << "and so is the first frame's clear";
}

TEST_F(QuadRenderTest, FramePastTheLastDrawsNothing) {
  Start(16, 16);
  TRef<IQuadTexture> Texture = Load(Distinct(8, 4), 4, 4);  // frames 0 and 1
  Texture->DrawFrame(0, 0, 2, White);
  Texture->DrawFrame(0, 0, 0xFFFF, White);  // a ShotFrame of -1 handed over as 16 bits
  const TPicture Frame = Finish();
  ExpectUntouchedOutside(Frame, 0, 0, 0, 0);
}

TEST_F(QuadRenderTest, ZeroFrameSizeMakesTheWholeImageOneFrame) {
  Start(16, 16);
  const TPicture Picture = Distinct(10, 6);
  TRef<IQuadTexture> Texture = Load(Picture, 0, 0);
  // With one frame in the picture, index 1 is already past the last. Had it drawn, its pixels
  // around (0, 0) would fail the check outside the rectangle below.
  Texture->DrawFrame(0, 0, 1, White);
  Texture->Draw(2, 3, White);
  const TPicture Frame = Finish();
  EXPECT_EQ(Frame.At(2, 3), Picture.At(0, 0)) << "frame 0 is the whole picture";
  // The far corner: the picture is 10 by 6, so its pixel (9, 5) lands at (2 + 9, 3 + 5).
  EXPECT_EQ(Frame.At(11, 8), Picture.At(9, 5)) << "frame 0 is the whole picture";
  ExpectUntouchedOutside(Frame, 2, 3, 10, 6);
}

TEST_F(QuadRenderTest, PartialFramesAtTheEdgesAreNotFrames) {
  Start(16, 16);
  TRef<IQuadTexture> Texture = Load(Distinct(10, 5), 4, 4);  // two whole frames in a row
  Texture->DrawFrame(0, 0, 2, White);
  Texture->DrawFrame(0, 0, 1, White);
  const TPicture Frame = Finish();
  ExpectUntouchedOutside(Frame, 0, 0, 4, 4);
}

TEST_F(QuadRenderTest, PositionsRoundDownToPixels) {
  Start(16, 16);
  TRef<IQuadTexture> Texture = Load(TPicture(2, 2, 0xFFABCDEF), 0, 0);
  Texture->Draw(5.7, 3.2, White);
  // A negative position tells rounding down from cutting off the fraction: -0.5 must become -1.
  // Cutting would give 0 and colour columns 0 and 1, which the check of (1, 11) would catch.
  Texture->Draw(-0.5, 11.999, White);
  const TPicture Frame = Finish();
  EXPECT_EQ(Frame.At(5, 3), 0xFFABCDEFu) << "(5.7, 3.2) lands on pixel (5, 3)";
  EXPECT_EQ(Frame.At(7, 3), 0u) << "(5.7, 3.2) covers columns 5 and 6 only";
  EXPECT_EQ(Frame.At(0, 11), 0xFFABCDEFu) << "(-0.5, 11.999) lands on pixel (-1, 11)";
  EXPECT_EQ(Frame.At(1, 11), 0u) << "(-0.5, ...) covers columns -1 and 0 only";
}

TEST_F(QuadRenderTest, DrawsAreClippedAtAllFourEdges) {
  Start(640, 640);
  const TPicture Picture = Distinct(24, 24);
  TRef<IQuadTexture> Texture = Load(Picture, 0, 0);
  Texture->Draw(-10, 100, White);  // left edge
  Texture->Draw(630, 200, White);  // right edge
  Texture->Draw(300, -5, White);   // top edge
  Texture->Draw(400, 630, White);  // bottom edge
  Texture->Draw(-10, 650, White);  // wholly outside: neither crash nor wrap
  Texture->Draw(650, -30, White);
  // This draw ends at column and row -1, and the next begins at 640: both just touch the frame
  // from outside, where a clip that is wrong by one pixel would show.
  Texture->Draw(-24, -24, White);
  Texture->Draw(640, 640, White);
  const TPicture Frame = Finish();
  EXPECT_EQ(Frame.At(0, 100), Picture.At(10, 0)) << "left clip drops the first 10 columns";
  // The last pixel of the picture: -10 + 23 = 13 and 100 + 23 = 123.
  EXPECT_EQ(Frame.At(13, 123), Picture.At(23, 23));
  EXPECT_EQ(Frame.At(639, 200), Picture.At(9, 0)) << "right clip keeps the first 10 columns";
  EXPECT_EQ(Frame.At(630, 223), Picture.At(0, 23));
  EXPECT_EQ(Frame.At(300, 0), Picture.At(0, 5)) << "top clip drops the first 5 rows";
  EXPECT_EQ(Frame.At(323, 18), Picture.At(23, 23));
  EXPECT_EQ(Frame.At(400, 639), Picture.At(0, 9)) << "bottom clip keeps the first 10 rows";
  size_t Drawn = 0;
  for (uint32_t Pixel : Frame.Pixels)
    Drawn += Pixel != 0;
  // The visible parts do not overlap, so their areas add up: 336 + 240 + 456 + 240 = 1272 pixels.
  EXPECT_EQ(Drawn, size_t{14 * 24 + 10 * 24 + 24 * 19 + 24 * 10})
      << "nothing else is drawn, and nothing wraps to another row";
}

TEST_F(QuadRenderTest, FarAndNonFinitePositionsDrawNothing) {
  Start(32, 32);
  TRef<IQuadTexture> Texture = Load(TPicture(4, 4, 0xFFFFFFFF), 0, 0);
  const double Inf = std::numeric_limits<double>::infinity();
  const double NaN = std::numeric_limits<double>::quiet_NaN();
  // The last two values are 4 away from a multiple of 2 to the power of 32. Cut down to 32 bits
  // they would become 4 and land inside the frame, so the range has to be checked before the
  // conversion.
  for (double Position : {1e300, -1e300, Inf, -Inf, NaN, 4294967296.0 + 4, -4294967296.0 + 4}) {
    Texture->Draw(Position, 4, White);
    Texture->Draw(4, Position, White);
  }
  const TPicture Frame = Finish();
  ExpectUntouchedOutside(Frame, 0, 0, 0, 0);
}

TEST_F(QuadRenderTest, ClearFillsTheFrameWithItsColour) {
  Start(20, 10);
  TRef<IQuadTexture> Texture = Load(TPicture(4, 4, 0xFFFFFFFF), 0, 0);
  Texture->Draw(1, 1, White);
  // The clear comes after the draw in the same frame, so the white square must be gone as well.
  Render->Clear(0);
  TPicture Frame = Finish();
  ExpectUntouchedOutside(Frame, 0, 0, 0, 0, 0);
  Render->BeginRender();
  Render->Clear(0x80123456);
  Frame = Finish();
  ExpectUntouchedOutside(Frame, 0, 0, 0, 0, 0x80123456);
}

// The engine clears lazily, filling only what opaque draws do not cover; whatever the order of
// the draws, the frame must be as if the Clear had filled it at once.
TEST_F(QuadRenderTest, ClearHoldsWhereverTheDrawsDoNotCover) {
  Start(40, 30);
  Render->Clear(0xFF445566);
  const TPicture Opaque = Distinct(10, 10);
  TRef<IQuadTexture> Cell = Load(Opaque, 0, 0);
  TRef<IQuadTexture> Half = Load(TPicture(10, 10, 0x80FFFFFF), 0, 0);
  TRef<IQuadTexture> Big = Load(TPicture(3, 3, 0x40FF0000), 0, 0);
  // Cells column by column, as the field is drawn, with a gap at (10, 0) and one at (30, 10).
  for (int32_t X : {0, 20, 30})
    for (int32_t Y : {0, 10}) {
      // Leaves the gap at (30, 10). The other gap comes from the outer loop, which has no column
      // 10; the cell at (10, 10) is drawn on its own below.
      if (X == 30 && Y == 10) continue;
      Cell->Draw(X, Y, White);
    }
  Cell->Draw(10, 10, White);
  Half->Draw(5, 20, White);  // a blend over the part never drawn
  Render->SetBlendMode(qbmNone);
  Big->Draw(36, 27, White);  // a copy over it, clipped at the corner
  Render->SetBlendMode(qbmSrcAlpha);
  // The same colour and the same draws come twice on purpose. If anything of the first round
  // survived, Half would blend over its own earlier result and come out lighter than the single
  // blend expected below.
  Render->Clear(0xFF445566);  // a second Clear starts over ...
  for (int32_t X : {0, 20, 30})
    for (int32_t Y : {0, 10})
      if (!(X == 30 && Y == 10)) Cell->Draw(X, Y, White);  // ... and the cells come again
  Cell->Draw(10, 10, White);
  Half->Draw(5, 20, White);
  Render->SetBlendMode(qbmNone);
  Big->Draw(36, 27, White);
  Render->SetBlendMode(qbmSrcAlpha);
  const TPicture Frame = Finish();

  const uint32_t Background = 0xFF445566;
  for (int32_t Y = 0; Y < 30; ++Y)
    for (int32_t X = 0; X < 40; ++X) {
      uint32_t Expected = Background;
      // The cells fill rows 0 to 19 except for the two gaps. They stand on multiples of 10, so X %
      // 10 and Y % 10 give the place within the picture.
      const bool InCell = Y < 20 && !(X >= 10 && X < 20 && Y < 10) && !(X >= 30 && Y >= 10);
      if (InCell) Expected = Opaque.At(X % 10, Y % 10);
      if (Y >= 20 && X >= 5 && X < 15) Expected = ExpectBlend(Background, 0x80FFFFFF, White);
      // The copy covers columns 36 to 38 and rows 27 to 29, and column 39 keeps the clear colour.
      // Copy mode stores the source's alpha of 0x40 instead of mixing with the opaque background.
      if (X >= 36 && Y >= 27 && X < 39) Expected = 0x40FF0000;
      EXPECT_EQ(Frame.At(X, Y), Expected) << "pixel (" << X << ", " << Y << ")";
    }
}

TEST_F(QuadRenderTest, ScaledDrawsOverAPendingClearBlendWithIt) {
  Start(16, 16);
  Render->Clear(0xFF000080);
  const std::string Atlas = Dir.File("atlas.bmp");
  const std::string Metrics = Dir.File("atlas.qef");
  // The grey of the atlas acts as the glyph's coverage, so drawn in white it must match a texture
  // pixel of 0x80FFFFFF. One grey throughout gives each pixel of the scaled box the same expected
  // value.
  WriteBmp24(Atlas, TPicture(2, 2, 0xFF808080));
  WriteText(Metrics, "qef 1\natlas 2 2 line 2\nglyph 65 0 0 2 2 0 0 2\n");
  TRef<IQuadFont> Font = MakeFont(Device.Get());
  Font->LoadFromFile(Atlas.c_str(), Metrics.c_str());
  Font->TextOut(4, 4, 3.0f, u"A", White, qfaLeft);  // a 6 by 6 box of coverage 0x80
  const TPicture Frame = Finish();
  const uint32_t Blended = ExpectBlend(0xFF000080, 0x80FFFFFF, White);
  for (int32_t Y = 0; Y < 16; ++Y)
    for (int32_t X = 0; X < 16; ++X) {
      // The 2 by 2 glyph scaled by 3 covers 6 pixels each way, 4 to 9.
      const bool Inside = X >= 4 && X < 10 && Y >= 4 && Y < 10;
      EXPECT_EQ(Frame.At(X, Y), Inside ? Blended : 0xFF000080u)
          << "pixel (" << X << ", " << Y << ") of a glyph scaled by 3";
    }
}

TEST_F(QuadRenderTest, CopyModeReplacesTheTarget) {
  Start(8, 8);
  Render->Clear(0xFF0000FF);
  TRef<IQuadTexture> Texture = Load(TPicture(2, 2, 0x40FF8000), 0, 0);
  Render->SetBlendMode(qbmNone);
  Texture->Draw(0, 0, White);
  Texture->Draw(4, 4, 0x80808080);
  Render->SetBlendMode(qbmSrcAlpha);
  const TPicture Frame = Finish();
  EXPECT_EQ(Frame.At(1, 1), 0x40FF8000u) << "mode 1 copies the source, alpha and all";
  EXPECT_EQ(Frame.At(5, 5), ExpectTint(0x40FF8000, 0x80808080)) << "times the colour";
  EXPECT_EQ(Frame.At(3, 3), 0xFF0000FFu);
}

TEST_F(QuadRenderTest, UnknownBlendModeKeepsTheCurrentOne) {
  Start(8, 8);
  Render->Clear(0xFF0000FF);
  // The pixels are transparent but red. In copy mode they would replace the blue with 0x00FF0000,
  // so an unchanged target shows that blending is still on.
  TRef<IQuadTexture> Texture = Load(TPicture(2, 2, 0x00FF0000), 0, 0);
  Render->SetBlendMode(static_cast<TQuadBlendMode>(2));
  Render->SetBlendMode(static_cast<TQuadBlendMode>(0));
  Texture->Draw(0, 0, White);
  const TPicture Frame = Finish();
  EXPECT_EQ(Frame.At(0, 0), 0xFF0000FFu) << "still blending: a transparent pixel changes nothing";
}

TEST_F(QuadRenderTest, ANewLoadReplacesTheImage) {
  Start(8, 8);
  TRef<IQuadTexture> Texture = Load(TPicture(2, 2, 0xFF111111), 0, 0);
  const std::string Second = Dir.File("second.png");
  // The second picture is larger than the first, so the check of (2, 2) proves that the size was
  // replaced along with the pixels.
  WritePng(Second, TPicture(3, 3, 0xFF222222));
  Texture->LoadFromFile(0, Second.c_str(), 0, 0, -1);
  Texture->Draw(0, 0, White);
  const TPicture Frame = Finish();
  EXPECT_EQ(Frame.At(2, 2), 0xFF222222u) << "the second picture is drawn";
  ExpectUntouchedOutside(Frame, 0, 0, 3, 3);
}

TEST_F(QuadRenderTest, UnreadableFilesGiveEmptyTexturesThatDrawNothing) {
  Start(8, 8);
  const std::string Junk = Dir.File("junk.png");
  WriteText(Junk, "not a picture at all");
  const std::string Truncated = Dir.File("truncated.png");
  {
    WritePng(Truncated, Distinct(8, 8));
    // The PNG signature and header chunk take 8 + 25 = 33 bytes, so 40 bytes keep a valid header
    // with its size but no complete pixel data. The load must fail after a good start.
    std::filesystem::resize_file(Truncated, 40);
  }
  // The list type is written out because nullptr and the strings have different types, from which
  // the compiler could not work out a common one.
  for (const char* Path : std::initializer_list<const char*>{Junk.c_str(), Truncated.c_str(),
                                                             "/no/such/file.png", "", nullptr}) {
    TRef<IQuadTexture> Texture = MakeTexture(Device.Get());
    Texture->LoadFromFile(0, Path, 0, 0, -1);
    Texture->Draw(0, 0, White);
    Texture->DrawFrame(0, 0, 0, White);
  }
  // A texture that had a picture loses it when a load fails.
  TRef<IQuadTexture> Texture = Load(TPicture(2, 2, 0xFFFFFFFF), 0, 0);
  Texture->LoadFromFile(0, "/no/such/file.png", 0, 0, -1);
  Texture->Draw(0, 0, White);
  // A texture that has not loaded anything behaves like one whose load failed.
  TRef<IQuadTexture> Never = MakeTexture(Device.Get());
  Never->Draw(0, 0, White);
  const TPicture Frame = Finish();
  ExpectUntouchedOutside(Frame, 0, 0, 0, 0);
}

TEST_F(QuadRenderTest, BadFrameSizesGiveEmptyTextures) {
  Start(16, 16);
  const TPicture Picture = Distinct(8, 8);
  // Each pair has a negative side or one longer than the picture's 8 pixels. Unlike 0 by 0, such a
  // size does not fall back to the whole picture.
  for (auto [W, H] : {std::pair{-4, 4}, {4, -4}, {9, 4}, {4, 9}, {-1, -1}}) {
    TRef<IQuadTexture> Texture = Load(Picture, W, H);
    Texture->Draw(0, 0, White);
  }
  const TPicture Frame = Finish();
  ExpectUntouchedOutside(Frame, 0, 0, 0, 0);
}

TEST_F(QuadRenderTest, JpegAndBmpPicturesLoadToo) {
  Start(16, 16);
  const std::string Bmp = Dir.File("picture.bmp");
  WriteBmp24(Bmp, TPicture(3, 2, 0xFF336699));
  TRef<IQuadTexture> FromBmp = MakeTexture(Device.Get());
  FromBmp->LoadFromFile(0, Bmp.c_str(), 0, 0, -1);
  FromBmp->Draw(1, 1, White);
  const std::string Jpeg = Dir.File("picture.jpg");
  WriteJpeg(Jpeg, TPicture(8, 8, 0xFF4080C0));
  TRef<IQuadTexture> FromJpeg = MakeTexture(Device.Get());
  FromJpeg->LoadFromFile(0, Jpeg.c_str(), 4, 4, -1);
  // Frames of 4 by 4 cut the 8 by 8 picture into frames 0 to 3, so 3 is the bottom right one and 4
  // is past the end. Both are aimed at the same place, and the count of drawn pixels covers the
  // whole frame.
  FromJpeg->DrawFrame(8, 8, 3, White);
  FromJpeg->DrawFrame(8, 8, 4, White);
  const TPicture Frame = Finish();
  EXPECT_EQ(Frame.At(1, 1), 0xFF336699u) << "a 24-bit BMP is opaque and exact";
  EXPECT_EQ(Frame.At(3, 2), 0xFF336699u);
  for (int32_t Y = 8; Y < 12; ++Y)
    for (int32_t X = 8; X < 12; ++X)
      EXPECT_TRUE(Near(Frame.At(X, Y), 0xFF4080C0, 3))
          << "a JPEG is opaque and close to its colour, is " << Hex(Frame.At(X, Y));
  size_t Drawn = 0;
  for (uint32_t Pixel : Frame.Pixels)
    Drawn += Pixel != 0;
  EXPECT_EQ(Drawn, size_t{3 * 2 + 4 * 4}) << "the BMP and one JPEG frame, nothing else";
}

// The program's own pictures, when the asset generator has made them: the frames the display
// draws exist, and the one past the last does not.
TEST_F(QuadRenderTest, RealTexturesHaveTheFramesTheDisplayDraws) {
  struct TCase {
    const char* File;
    int32_t Size;     // frame size, 0 for the whole picture
    uint16_t Frames;  // frames the display draws
  };
  const std::string Folder = std::string(ARENA_ASSETS_DIR) + "/textures/";
  if (!std::filesystem::exists(Folder + "field.jpg"))
    GTEST_SKIP() << "assets/textures/ has no pictures yet";
  for (const TCase& Case :
       {TCase{"field.jpg", 0, 1}, TCase{"wood.png", 0, 1}, TCase{"lake.png", 0, 1},
        TCase{"artillery.png", 80, 8}, TCase{"soldier_2.png", 40, 8}, TCase{"tank_all.png", 80, 8},
        TCase{"bang.png", 24, 6}}) {
    // The texture is made before Start makes a renderer, and each round below makes a new one.
    // This works because a draw looks for the renderer that the device made last.
    TRef<IQuadTexture> Texture = MakeTexture(Device.Get());
    Texture->LoadFromFile(0, (Folder + Case.File).c_str(), Case.Size, Case.Size, -1);
    // The loop runs one index past Case.Frames, so the same body checks both the existing frames
    // and the first missing one.
    for (uint16_t Pattern = 0; Pattern <= Case.Frames; ++Pattern) {
      Start(80, 80);
      Render->Clear(0xFF000000);
      Texture->DrawFrame(0, 0, Pattern, White);
      const TPicture Frame = Finish();
      size_t Changed = 0;
      for (uint32_t Pixel : Frame.Pixels)
        Changed += Pixel != 0xFF000000;
      if (Pattern < Case.Frames)
        EXPECT_GT(Changed, 0u) << Case.File << " frame " << Pattern << " draws something";
      else
        EXPECT_EQ(Changed, 0u) << Case.File << " frame " << Pattern << " is past the last";
    }
  }
}

TEST_F(QuadRenderTest, TexturesDrawIntoTheRendererMadeLast) {
  // Made before Start, so it is the older of two renderers on one device. Both have a frame open
  // when the texture is drawn.
  TRef<IQuadRender> First = MakeRender(Device.Get(), 8, 8);
  Start(8, 8);
  TRef<IQuadTexture> Texture = Load(TPicture(2, 2, 0xFFFFFFFF), 0, 0);
  First->BeginRender();
  First->Clear(0);
  Texture->Draw(0, 0, White);
  First->EndRender();
  const TPicture Frame = Finish();
  EXPECT_EQ(Frame.At(0, 0), 0xFFFFFFFFu) << "the renderer made last gets the draw";
  EXPECT_EQ(LastFrame(First.Get(), 8, 8), std::vector<uint32_t>(64, 0))
      << "the first renderer gets nothing";
}

TEST_F(QuadRenderTest, CopyLastFrameRefusesWhatDoesNotFit) {
  TRef<IQuadRender> Fresh = MakeRender(Device.Get(), 4, 4);
  // The 7s mark the buffer: a refused copy must leave each of them in place, even when the call
  // fails late.
  std::vector<uint32_t> Pixels(16, 7);
  EXPECT_FALSE(Fresh->CopyLastFrame(Pixels.data(), 16)) << "no finished frame yet";
  Fresh->BeginRender();
  Fresh->Clear(0xFF00FF00);
  EXPECT_FALSE(Fresh->CopyLastFrame(Pixels.data(), 16)) << "a frame under way is not finished";
  Fresh->EndRender();
  // The count must equal 4 * 4 = 16 exactly; one too few is refused and not filled in part.
  EXPECT_FALSE(Fresh->CopyLastFrame(Pixels.data(), 15)) << "a wrong count copies nothing";
  EXPECT_FALSE(Fresh->CopyLastFrame(Pixels.data(), -16));
  EXPECT_FALSE(Fresh->CopyLastFrame(nullptr, 16));
  EXPECT_EQ(Pixels, std::vector<uint32_t>(16, 7)) << "nothing was copied";
  EXPECT_TRUE(Fresh->CopyLastFrame(Pixels.data(), 16));
  EXPECT_EQ(Pixels, std::vector<uint32_t>(16, 0xFF00FF00u));
}

TEST_F(QuadRenderTest, UninitialisedOrBadlySizedRenderersDrawNothingAndSurvive) {
  TRef<IQuadTexture> Texture = Load(TPicture(2, 2, 0xFFFFFFFF), 0, 0);
  TRef<IQuadRender> Plain;
  Device->CreateRender(Plain.Receive());
  ASSERT_TRUE(Plain);
  // Plain is the renderer made last, so the texture's draw is directed at it even though it has no
  // frame memory yet.
  Plain->BeginRender();
  Plain->Clear(0xFFFFFFFF);
  Plain->SetBlendMode(qbmNone);
  Texture->Draw(0, 0, White);
  Plain->EndRender();
  uint32_t Pixel = 0;
  EXPECT_FALSE(Plain->CopyLastFrame(&Pixel, 1)) << "a renderer never initialised has no frame";
  // The last two sizes overflow 32 bits: 2^20 * 2^20 is 2^40, which wraps to 0, and 2147483647 * 2
  // wraps to -2 when signed. The size check has to use wider arithmetic.
  for (auto [W, H] : {std::pair{-1, 5},
                      {5, -1},
                      {0, 0},
                      {0, 5},
                      {1 << 20, 1 << 20},
                      {std::numeric_limits<int32_t>::max(), 2}}) {
    Plain->Initialize(0, W, H, false, true);
    Plain->BeginRender();
    Plain->Clear(0xFFFFFFFF);
    Texture->Draw(0, 0, White);
    Plain->EndRender();
    EXPECT_FALSE(Plain->CopyLastFrame(&Pixel, 1))
        << "a frame of " << W << " by " << H << " is refused";
  }
  // The same object is used again, so a refused size must not leave it unusable.
  Plain->Initialize(0, 1, 1, true, false);
  Plain->BeginRender();
  Plain->Clear(0xFF010203);
  Plain->EndRender();
  EXPECT_TRUE(Plain->CopyLastFrame(&Pixel, 1)) << "a later good Initialize works";
  EXPECT_EQ(Pixel, 0xFF010203u);
}

TEST_F(QuadRenderTest, NullArgumentsAreRefusedQuietly) {
  // These calls have no result to check; the test passes this part by getting past them without a
  // crash.
  Device->CreateRender(nullptr);
  Device->CreateTexture(nullptr);
  Device->CreateFont(nullptr);
  Device->CreateTimer(nullptr);
  void* Handle = nullptr;
  EXPECT_EQ(Device->QueryInterface(TQuadGUID{}, &Handle), QUAD_E_NOINTERFACE);
  EXPECT_EQ(Handle, nullptr);
  EXPECT_EQ(Device->QueryInterface(TQuadGUID{}, nullptr), QUAD_E_NOINTERFACE);
}

TEST_F(QuadRenderTest, ObjectsAreCountedAndOutliveTheirDevice) {
  TRef<IQuadTexture> Texture = Load(TPicture(2, 2, 0xFFFFFFFF), 0, 0);
  Start(4, 4);
  // AddRef and Release return the new count, so 2 here means that there was 1 before. The Release
  // keeps the pair balanced, or the texture would outlive its last TRef.
  EXPECT_EQ(Texture->AddRef(), 2u) << "a new texture holds one reference, ours";
  EXPECT_EQ(Texture->Release(), 1u);
  // Only the test's own reference goes away here. The later draw still has to find the renderer,
  // although nothing in the test holds the device any more.
  Device.Reset();  // the texture keeps what it needs alive
  Texture->Draw(0, 0, White);
  const TPicture Frame = Finish();
  EXPECT_EQ(Frame.At(1, 1), 0xFFFFFFFFu) << "drawing still reaches the renderer";
}

}  // namespace
