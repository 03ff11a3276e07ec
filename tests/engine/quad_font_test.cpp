// Tests of the bitmap font: our atlas and metrics format, alignment, scale, and bad files.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/engine/EngineTestKit.h"

using namespace engine_test;

namespace {

// Draws short texts with a made-up font of solid boxes and compares the finished frame pixel by
// pixel. SetUp writes the atlas and its metrics to a temporary folder, LoadFont turns a pair of
// files into a font, and DrawText renders one text into a cleared frame of 128 by 64. ExpectBox
// then checks that a glyph is where it belongs, while CountDrawn checks that nothing else was
// drawn. The tests of bad files swap in a broken atlas or metrics file and expect an empty frame.
// The last test uses the font from the assets folder and is skipped when its files are absent.
constexpr uint32_t White = 0xFFFFFFFF;

// The test font: digits 0 to 9 and the minus sign, each a solid box of its own coverage, so that
// a drawn pixel tells which glyph it belongs to.
//   digit d: atlas rectangle (d * 8, 0, 6, 10), coverage 100 + 10 * d, offset (1, 0), advance 8
//   '-':     atlas rectangle (80, 0, 6, 2), coverage 250, offset (1, 4), advance 8
//   U+1F600: atlas rectangle (88, 0, 4, 4), coverage 60, offset (0, 0), advance 5
constexpr int32_t AtlasWidth = 96;
// Digits fill rows 0 to 9 only. The size matters to the tests of bad metrics: a box 10 high
// starting at row 8 ends at 18 and so leaves the atlas.
constexpr int32_t AtlasHeight = 16;

// For digits 0 to 9 this gives 100 to 190: distinct values that fit a byte and differ from the 250
// of the minus sign and the 60 of U+1F600.
uint32_t DigitCoverage(int Digit) {
  return static_cast<uint32_t>(100 + 10 * Digit);
}
constexpr uint32_t MinusCoverage = 250;

// The coverage is stored as a grey level on black, because the atlas is written as a 24-bit
// bitmap, which has no alpha channel.
TPicture TestAtlas() {
  TPicture Atlas(AtlasWidth, AtlasHeight, 0xFF000000);
  auto Box = [&](int32_t X, int32_t Y, int32_t W, int32_t H, uint32_t Coverage) {
    for (int32_t Row = Y; Row < Y + H; ++Row)
      for (int32_t Col = X; Col < X + W; ++Col)
        Atlas.At(Col, Row) = Argb(255, Coverage, Coverage, Coverage);
  };
  for (int Digit = 0; Digit < 10; ++Digit)
    Box(Digit * 8, 0, 6, 10, DigitCoverage(Digit));
  Box(80, 0, 6, 2, MinusCoverage);
  Box(88, 0, 4, 4, 60);
  return Atlas;
}

// A glyph line holds the code point in decimal, the atlas rectangle (x, y, width, height), the
// offset (x, y) and the advance. Digit 3 becomes "glyph 51 24 0 6 10 1 0 8". The comment and the
// blank line are there to be skipped by the parser.
std::string TestMetrics() {
  std::ostringstream Text;
  Text << "qef 1\n"
       << "atlas " << AtlasWidth << " " << AtlasHeight << " line 12\n"
       << "# digits, then the minus sign\n\n";
  for (int Digit = 0; Digit < 10; ++Digit)
    Text << "glyph " << (0x30 + Digit) << " " << Digit * 8 << " 0 6 10 1 0 8\n";
  Text << "glyph 45 80 0 6 2 1 4 8\n";
  // 128512 is U+1F600, which lies above 0xFFFF, so a UTF-16 text reaches this glyph only through a
  // surrogate pair.
  Text << "glyph 128512 88 0 4 4 0 0 5\n";
  return Text.str();
}

// What a glyph of coverage C drawn in white gives over transparent black.
uint32_t Covered(uint32_t Coverage) {
  // Pixels are premultiplied, so white at coverage 100 has 100 in its alpha and in its three
  // colours alike: 0x64646464.
  return Argb(Coverage, Coverage, Coverage, Coverage);
}

class QuadFontTest : public ::testing::Test {
 protected:
  // A failed ASSERT here keeps the test body from running, so the tests may use Device and Render
  // without checking them again.
  void SetUp() override {
    Device = LoadDevice();
    ASSERT_TRUE(Device);
    Render = MakeRender(Device.Get(), 128, 64);
    ASSERT_TRUE(Render);
    AtlasPath = Dir.File("tex.bmp");
    MetricsPath = Dir.File("uv.qef");
    WriteBmp24(AtlasPath, TestAtlas());
    WriteText(MetricsPath, TestMetrics());
  }

  // Returns the font whether or not the load worked and reports nothing itself, which lets the
  // tests of bad files use it too.
  TRef<IQuadFont> LoadFont(const std::string& Atlas, const std::string& Metrics) {
    TRef<IQuadFont> Font = MakeFont(Device.Get());
    Font->LoadFromFile(Atlas.c_str(), Metrics.c_str());
    return Font;
  }

  // The frame is cleared to 0 first, so a pixel other than 0 was drawn by this text. The pixels
  // are fetched only after EndRender has finished the frame.
  TPicture DrawText(IQuadFont* Font, float X, float Y, float Scale, const char16_t* Text,
                    uint32_t Color, TqfAlign Align) {
    Render->BeginRender();
    Render->Clear(0);
    Font->TextOut(X, Y, Scale, Text, Color, Align);
    Render->EndRender();
    TPicture Frame(128, 64);
    Frame.Pixels = LastFrame(Render.Get(), 128, 64);
    return Frame;
  }

  // Expects the box (X, Y, W, H) of Frame filled with Pixel.
  static void ExpectBox(const TPicture& Frame, int32_t X, int32_t Y, int32_t W, int32_t H,
                        uint32_t Pixel, const char* What) {
    // Wrong grows only on a mismatch, since && tests the pixel first. A 6 by 10 box that is wholly
    // wrong therefore reports 3 pixels, not 60.
    int Wrong = 0;
    for (int32_t Row = Y; Row < Y + H; ++Row)
      for (int32_t Col = X; Col < X + W; ++Col)
        if (Frame.At(Col, Row) != Pixel && Wrong++ < 3)
          ADD_FAILURE() << What << ": pixel (" << Col << ", " << Row << ") is " << Hex(Pixel)
                        << ", is " << Hex(Frame.At(Col, Row));
  }

  // Relies on the frame being cleared to 0 and on the test glyphs having a coverage above 0.
  static size_t CountDrawn(const TPicture& Frame) {
    size_t Drawn = 0;
    for (uint32_t Pixel : Frame.Pixels)
      Drawn += Pixel != 0;
    return Drawn;
  }

  TRef<IQuadDevice> Device;
  // Declared after Device, so it is released before the device that made it.
  TRef<IQuadRender> Render;
  TTempDir Dir;
  std::string AtlasPath;
  std::string MetricsPath;
};

TEST_F(QuadFontTest, AlignmentTwoEndsTheTextAtX) {
  TRef<IQuadFont> Font = LoadFont(AtlasPath, MetricsPath);
  // "-12" is 24 pixels wide; ending at 100 it starts at 76.
  const TPicture Frame = DrawText(Font.Get(), 100, 30, 1.0f, u"-12", White, qfaRight);
  // A glyph is drawn at the pen plus its offset, and the pen then moves by the advance. The minus
  // sign is at 76 + 1 and 30 + 4, the 1 at 84 + 1 and the 2 at 92 + 1.
  ExpectBox(Frame, 77, 34, 6, 2, Covered(MinusCoverage), "the minus sign");
  ExpectBox(Frame, 85, 30, 6, 10, Covered(DigitCoverage(1)), "the digit 1");
  ExpectBox(Frame, 93, 30, 6, 10, Covered(DigitCoverage(2)), "the digit 2");
  EXPECT_EQ(CountDrawn(Frame), size_t{6 * 2 + 2 * 6 * 10}) << "nothing else is drawn";
}

// The width is the room TextOut's alignments place the text in: the advances of the glyphs the
// font has, times the scale.
TEST_F(QuadFontTest, TextWidthIsTheSumOfTheAdvancesTimesTheScale) {
  TRef<IQuadFont> Font = LoadFont(AtlasPath, MetricsPath);
  // The x has no glyph and adds nothing, so "1x2" is 8 + 8 = 16; the surrogate pair counts as one
  // glyph, 5 + 8 = 13. A scale that is zero, negative or NaN gives 0. The widths are exact in a
  // float, so they can be compared with ==.
  const struct {
    const char16_t* Text;
    float Scale;
    float Width;
  } Cases[] = {
      {u"-12", 1.0f, 24},
      {u"-12", 0.5f, 12},
      {u"7", 2.0f, 16},
      {u"1x2", 1.0f, 16},
      {u"", 1.0f, 0},
      {u"\U0001F600"
       u"1",
       1.0f, 13},
      {u"12", 0.0f, 0},
      {u"12", -1.0f, 0},
      {u"12", std::numeric_limits<float>::quiet_NaN(), 0},
  };
  for (const auto& Case : Cases)
    EXPECT_EQ(Font->TextWidth(Case.Scale, Case.Text), Case.Width)
        << "scale " << Case.Scale << ", " << std::u16string(Case.Text).size() << " code units";
  // A null text and a font without glyphs measure 0, so a caller can ask for the width before any
  // load.
  EXPECT_EQ(Font->TextWidth(1.0f, nullptr), 0);
  EXPECT_EQ(MakeFont(Device.Get())->TextWidth(1.0f, u"12"), 0) << "a font never loaded";
}

TEST_F(QuadFontTest, HealthNumberOfAUnitSitsLeftOfItsAnchor) {
  TRef<IQuadFont> Font = LoadFont(AtlasPath, MetricsPath);
  // A unit at (0, 0): its health number is anchored at (70, 60 - 40 here to fit the frame).
  const TPicture Frame = DrawText(Font.Get(), 70, 20, 1.0f, u"9", White, qfaRight);
  // One advance of 8 puts the pen at 70 - 8 = 62, and the offset of 1 gives 63.
  ExpectBox(Frame, 63, 20, 6, 10, Covered(DigitCoverage(9)), "the digit 9");
  EXPECT_EQ(CountDrawn(Frame), size_t{60});
}

TEST_F(QuadFontTest, AlignmentsOneAndThree) {
  TRef<IQuadFont> Font = LoadFont(AtlasPath, MetricsPath);
  // With qfaLeft the pen starts at X itself: 10 + 1 = 11 for the 0, then 10 + 8 + 1 = 19 for the
  // 7.
  TPicture Frame = DrawText(Font.Get(), 10, 5, 1.0f, u"07", White, qfaLeft);
  ExpectBox(Frame, 11, 5, 6, 10, Covered(DigitCoverage(0)), "left: the digit 0");
  ExpectBox(Frame, 19, 5, 6, 10, Covered(DigitCoverage(7)), "left: the digit 7");
  EXPECT_EQ(CountDrawn(Frame), size_t{120});
  // The text is 16 wide, so centring on 64 starts the pen at 64 - 8 = 56 and the boxes at 57 and
  // 65.
  Frame = DrawText(Font.Get(), 64, 5, 1.0f, u"07", White, qfaCenter);
  ExpectBox(Frame, 57, 5, 6, 10, Covered(DigitCoverage(0)), "centred: the digit 0");
  ExpectBox(Frame, 65, 5, 6, 10, Covered(DigitCoverage(7)), "centred: the digit 7");
  EXPECT_EQ(CountDrawn(Frame), size_t{120});
}

TEST_F(QuadFontTest, TextIsMultipliedByItsColour) {
  TRef<IQuadFont> Font = LoadFont(AtlasPath, MetricsPath);
  const TPicture Frame = DrawText(Font.Get(), 0, 0, 1.0f, u"5", 0xFFFF8000, qfaLeft);
  const uint32_t C = DigitCoverage(5);
  ExpectBox(Frame, 1, 0, 6, 10, ExpectBlend(0, Argb(C, 255, 255, 255), 0xFFFF8000), "an orange 5");
  // Spells the result out by channel, apart from ExpectBlend. C is 150, red stays 150, green is
  // 128 * 150 / 255 = 75 and blue is 0, while the alpha is the coverage alone.
  EXPECT_EQ(Frame.At(1, 0), Argb(C, C, Div255(128 * C), 0));
}

// The scale applies to offsets and advances as well as to box sizes; if only the boxes grew, the 3
// would not start at 86 = 68 + 16 + 2.
TEST_F(QuadFontTest, ScaleTwoDoublesEveryGlyph) {
  TRef<IQuadFont> Font = LoadFont(AtlasPath, MetricsPath);
  const TPicture Frame = DrawText(Font.Get(), 100, 4, 2.0f, u"-3", White, qfaRight);
  // Width 16 * 2: starts at 68; '-' at 68 + 2, 4 + 8; '3' at 68 + 18.
  ExpectBox(Frame, 70, 12, 12, 4, Covered(MinusCoverage), "the doubled minus sign");
  ExpectBox(Frame, 86, 4, 12, 20, Covered(DigitCoverage(3)), "the doubled 3");
  EXPECT_EQ(CountDrawn(Frame), size_t{12 * 4 + 12 * 20});
}

TEST_F(QuadFontTest, CharactersWithoutGlyphsAreSkipped) {
  TRef<IQuadFont> Font = LoadFont(AtlasPath, MetricsPath);
  // Holds a lone high surrogate, a lone low one and then a valid pair: 0xD83D 0xDE00 is 0x10000 +
  // 0xF400 + 0x200 = 0x1F600. The final 0 ends the text, as the array adds no terminator by
  // itself.
  const char16_t Text[] = {u'x', u'1', 0xD800, u' ', 0xDC00, 0xD83D, 0xDE00, u'2', 0};
  const TPicture Frame = DrawText(Font.Get(), 0, 0, 1.0f, Text, White, qfaLeft);
  ExpectBox(Frame, 1, 0, 6, 10, Covered(DigitCoverage(1)), "the 1 comes first");
  // Skipped characters do not move the pen: it is at 8 after the 1, and at 8 + 5 = 13 after the
  // pair, which puts the 2 at 13 + 1 = 14.
  ExpectBox(Frame, 8, 0, 4, 4, Covered(60), "the surrogate pair's glyph follows");
  ExpectBox(Frame, 14, 0, 6, 10, Covered(DigitCoverage(2)), "then the 2");
  EXPECT_EQ(CountDrawn(Frame), size_t{60 + 16 + 60});
}

TEST_F(QuadFontTest, TextAtTheEdgesIsClipped) {
  TRef<IQuadFont> Font = LoadFont(AtlasPath, MetricsPath);
  const TPicture Frame = DrawText(Font.Get(), 4, -5, 1.0f, u"88", White, qfaRight);
  // Starts at -12: the first 8 is wholly outside, the second at (-3, -5).
  ExpectBox(Frame, 0, 0, 3, 5, Covered(DigitCoverage(8)), "what is left of the second 8");
  // The second 8 covers columns -3 to 2 and rows -5 to 4; 3 columns and 5 rows of it lie inside
  // the frame, which makes 15 pixels.
  EXPECT_EQ(CountDrawn(Frame), size_t{15});
  const TPicture Outside = DrawText(Font.Get(), 1000, 1000, 1.0f, u"-0", White, qfaRight);
  EXPECT_EQ(CountDrawn(Outside), size_t{0});
}

TEST_F(QuadFontTest, CommentsBlankLinesAndWindowsLineEndsAreAccepted) {
  // The file opens with a UTF-8 byte order mark, has comments before and after the "qef 1" line,
  // one of them indented, and a line holding only a tab. Glyph 52 is the digit 4, taken from its
  // usual place at x = 32.
  const std::string Metrics = Dir.File("crlf.qef");
  WriteText(Metrics,
            "\xEF\xBB\xBF# made by hand\r\n\r\nqef 1\r\n  # the atlas\r\n"
            "atlas 96 16 line 12\r\n\t\r\nglyph 52 32 0 6 10 1 0 8\r\n");
  TRef<IQuadFont> Font = LoadFont(AtlasPath, Metrics);
  const TPicture Frame = DrawText(Font.Get(), 0, 0, 1.0f, u"44", White, qfaLeft);
  ExpectBox(Frame, 1, 0, 6, 10, Covered(DigitCoverage(4)), "the first 4");
  ExpectBox(Frame, 9, 0, 6, 10, Covered(DigitCoverage(4)), "the second 4");
}

TEST_F(QuadFontTest, MalformedMetricsGiveAnEmptyFont) {
  // A good line for the digit 1, the character drawn below. Where it is appended, an empty frame
  // comes from the faulty header and not from a missing glyph.
  const std::string Glyph = "glyph 49 8 0 6 10 1 0 8\n";
  // The entry with a zero byte is built with its length, 26, because a plain C string would end at
  // that byte and lose the atlas line.
  const std::vector<std::string> Bad = {
      "",
      "qef 1\n",
      "qef 2\natlas 96 16 line 12\n" + Glyph,
      "QEF 1\natlas 96 16 line 12\n" + Glyph,
      "qef 1\natlas 96 line 12\n" + Glyph,
      "qef 1\natlas 96 16 height 12\n" + Glyph,
      "qef 1\natlas 96 x16 line 12\n" + Glyph,
      "qef 1\natlas -96 16 line 12\n" + Glyph,
      "qef 1\natlas 0 16 line 12\n" + Glyph,
      "qef 1\natlas 99999999999999999999 16 line 12\n" + Glyph,
      "qef 1\natlas 95 16 line 12\n" + Glyph,  // not the size of the picture
      "qef 1\natlas 96 17 line 12\n" + Glyph,
      "atlas 96 16 line 12\nqef 1\n" + Glyph,
      std::string("qef 1\0atlas 96 16 line 12\n", 26) + Glyph,
      "\x89PNG\r\n\x1a\n\xff\xfe\xfd",
  };
  for (size_t I = 0; I < Bad.size(); ++I) {
    // Numbered by its place in the list, so the index in a failure message leads to both the entry
    // and its file.
    const std::string Metrics = Dir.File("bad" + std::to_string(I) + ".qef");
    WriteText(Metrics, Bad[I]);
    TRef<IQuadFont> Font = LoadFont(AtlasPath, Metrics);
    const TPicture Frame = DrawText(Font.Get(), 0, 0, 1.0f, u"111", White, qfaLeft);
    EXPECT_EQ(CountDrawn(Frame), size_t{0}) << "bad metrics file " << I << " draws nothing";
  }
}

TEST_F(QuadFontTest, MalformedGlyphLinesAreSkipped) {
  const std::string Metrics = Dir.File("glyphs.qef");
  // Unlike a bad header, a bad glyph line costs only itself. For '2', 92 + 6 = 98 passes the width
  // of 96; for '3', 8 + 10 = 18 passes the height of 16. For '8', adding the width to x overflows
  // 32 bits. For '9', x is 2^32 + 56, which cut to 32 bits would pass as the box of the digit 7.
  WriteText(Metrics,
            "qef 1\natlas 96 16 line 12\n"
            "glyph 49 8 0 6 10 1 0 8\n"           // '1': good
            "glyph 50 92 0 6 10 1 0 8\n"          // '2': leaves the atlas on the right
            "glyph 51 24 8 6 10 1 0 8\n"          // '3': leaves it at the bottom
            "glyph 52 32 0 -6 10 1 0 8\n"         // '4': negative width
            "glyph 53 40 0 6 10 1 0\n"            // '5': a field short
            "glyph 54 48 0 6 10 1 0 8 9\n"        // '6': a field too many
            "glyph 55 56 0 6 10 1 0 eight\n"      // '7': not a number
            "glyph 1114112 0 0 6 10 1 0 8\n"      // past the last code point
            "glyph 56 2147483647 0 6 10 1 0 8\n"  // '8': far outside
            "glyph 57 4294967352 0 6 10 1 0 8\n"  // '9': wraps a 32-bit x to 56
            "kerning 49 50 -1\n"                  // unknown lines are skipped
            "glyph 48 0 0 6 10 1 0 8\n");         // '0': good
  TRef<IQuadFont> Font = LoadFont(AtlasPath, Metrics);
  const TPicture Frame = DrawText(Font.Get(), 0, 0, 1.0f, u"1234567890", White, qfaLeft);
  ExpectBox(Frame, 1, 0, 6, 10, Covered(DigitCoverage(1)), "the good 1");
  // The eight digits between the 1 and the 0 have no glyph and leave the pen at 8, so the 0 is at
  // 8 + 1 = 9.
  ExpectBox(Frame, 9, 0, 6, 10, Covered(DigitCoverage(0)), "the good 0, right after it");
  EXPECT_EQ(CountDrawn(Frame), size_t{120}) << "the bad glyphs draw nothing and take no room";
}

TEST_F(QuadFontTest, MissingOrUnreadableFilesGiveAnEmptyFont) {
  const std::string Junk = Dir.File("junk.bmp");
  // Begins with the two letters that mark a bitmap file, so a check of those alone would let it
  // through.
  WriteText(Junk, "BM this is no bitmap");
  const std::vector<std::pair<std::string, std::string>> Cases = {
      {"/no/such/tex.bmp", MetricsPath},
      {AtlasPath, "/no/such/uv.qef"},
      {Junk, MetricsPath},
      {AtlasPath, Dir.File("")},  // a folder, not a file
  };
  for (const auto& [Atlas, Metrics] : Cases) {
    TRef<IQuadFont> Font = LoadFont(Atlas, Metrics);
    const TPicture Frame = DrawText(Font.Get(), 0, 0, 1.0f, u"12", White, qfaLeft);
    EXPECT_EQ(CountDrawn(Frame), size_t{0}) << Atlas << " with " << Metrics << " draws nothing";
  }
  // One font takes the three loads with null paths in turn: both null, then either one beside a
  // good file. None of them may crash or leave glyphs behind.
  TRef<IQuadFont> Font = MakeFont(Device.Get());
  Font->LoadFromFile(nullptr, nullptr);
  Font->LoadFromFile(AtlasPath.c_str(), nullptr);
  Font->LoadFromFile(nullptr, MetricsPath.c_str());
  TPicture Frame = DrawText(Font.Get(), 0, 0, 1.0f, u"12", White, qfaLeft);
  EXPECT_EQ(CountDrawn(Frame), size_t{0});
  // A good load followed by a bad one leaves the font empty.
  Font->LoadFromFile(AtlasPath.c_str(), MetricsPath.c_str());
  // Had the glyphs of the good load survived this one, "12" would still draw its 120 pixels.
  Font->LoadFromFile(AtlasPath.c_str(), "/no/such/uv.qef");
  Frame = DrawText(Font.Get(), 0, 0, 1.0f, u"12", White, qfaLeft);
  EXPECT_EQ(CountDrawn(Frame), size_t{0});
}

TEST_F(QuadFontTest, BadTextArgumentsDrawNothing) {
  TRef<IQuadFont> Font = LoadFont(AtlasPath, MetricsPath);
  // The bad calls share one frame, so a single count covers them. A zero, negative or non-finite
  // scale and a non-finite position must be turned down before they reach pixel arithmetic, as
  // converting such a float to an integer is undefined.
  Render->BeginRender();
  Render->Clear(0);
  Font->TextOut(10, 10, 1.0f, nullptr, White, qfaRight);
  Font->TextOut(10, 10, 0.0f, u"1", White, qfaRight);
  Font->TextOut(10, 10, -1.0f, u"1", White, qfaRight);
  Font->TextOut(10, 10, std::numeric_limits<float>::quiet_NaN(), u"1", White, qfaRight);
  Font->TextOut(10, 10, std::numeric_limits<float>::infinity(), u"1", White, qfaRight);
  Font->TextOut(std::numeric_limits<float>::quiet_NaN(), 10, 1.0f, u"1", White, qfaRight);
  Font->TextOut(10, -std::numeric_limits<float>::infinity(), 1.0f, u"1", White, qfaRight);
  // The glyph's offset of 1 is scaled too, which puts its left edge near 1e30, far to the right of
  // the frame.
  Font->TextOut(10, 10, 1e30f, u"1", White, qfaLeft);  // huge, but clipped to the frame
  Render->EndRender();
  TPicture Frame(128, 64);
  Frame.Pixels = LastFrame(Render.Get(), 128, 64);
  size_t Drawn = CountDrawn(Frame);
  EXPECT_EQ(Drawn, size_t{0}) << "a glyph 1e30 times its size starts far outside the frame";
  TRef<IQuadFont> Empty = MakeFont(Device.Get());
  Frame = DrawText(Empty.Get(), 10, 10, 1.0f, u"12", White, qfaRight);
  EXPECT_EQ(CountDrawn(Frame), size_t{0}) << "a font never loaded draws nothing";
}

// The real font of the program, when the asset generator has made it.
TEST_F(QuadFontTest, RealFontDrawsDigitsLeftOfTheAnchor) {
  const std::string Atlas = std::string(ARENA_ASSETS_DIR) + "/fonts/tex.bmp";
  const std::string Metrics = std::string(ARENA_ASSETS_DIR) + "/fonts/uv.qef";
  // Tests only that both files can be opened; files that open but do not load make the checks
  // below fail instead of skipping the test.
  if (!std::ifstream(Atlas) || !std::ifstream(Metrics))
    GTEST_SKIP() << "assets/fonts/ has no tex.bmp and uv.qef yet";
  TRef<IQuadFont> Font = LoadFont(Atlas, Metrics);
  for (const char16_t* Text : {u"0", u"9", u"-3", u"-1234567890", u"6"}) {
    const TPicture Frame = DrawText(Font.Get(), 110, 20, 1.0f, Text, White, qfaRight);
    // The bounds start inside out, so the first drawn pixel sets all four. Right stays at -1 when
    // nothing was drawn, which the first check below catches.
    int32_t Left = 128, Right = -1, Top = 64, Bottom = -1;
    for (int32_t Y = 0; Y < 64; ++Y)
      for (int32_t X = 0; X < 128; ++X)
        if (Frame.At(X, Y) != 0) {
          Left = std::min(Left, X);
          Right = std::max(Right, X);
          Top = std::min(Top, Y);
          Bottom = std::max(Bottom, Y);
        }
    EXPECT_GE(Right, 0) << "the real font draws something for each number";
    // Allows glyphs to reach a little past their advance: the last drawn column may be 111 at
    // most, for an anchor at 110.
    EXPECT_LT(Right, 110 + 2) << "alignment 2 keeps the text left of its anchor";
    EXPECT_GE(Top, 20 - 2) << "the glyphs hang down from the top of the line";
    EXPECT_LT(Bottom, 64) << "a health number is one line";
    (void)Left;
  }
}

}  // namespace
