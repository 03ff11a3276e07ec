/*
 * Loads a bitmap font from an atlas picture and a metrics file, then measures and draws UTF-16
 * text with it. A load works on local copies and fills the members only once the picture and the
 * metrics agree, so a failed load leaves an empty font and a reason in FLoadError. Measuring and
 * drawing both walk the text through Layout, which keeps TextWidth and the alignment in step.
 * Loads, measures and draws take FLock, and a draw asks the device for its current renderer each
 * time, then sends it one image per glyph.
 */
#include "engine/QuadFont.h"

#include <charconv>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/QuadFile.h"
#include "engine/QuadGuard.h"

namespace {

// Metrics files are small; anything larger than this is not one of ours.
constexpr size_t MaxMetricsBytes = 4 * 1024 * 1024;
// Offsets and advances beyond this are not a font's.
constexpr int64_t MaxMetric = 1 << 20;

// Splits Line at blanks (spaces and tabs).
std::vector<std::string_view> Words(std::string_view Line) {
  std::vector<std::string_view> Result;
  size_t I = 0;
  while (I < Line.size()) {
    while (I < Line.size() && (Line[I] == ' ' || Line[I] == '\t'))
      ++I;
    const size_t Start = I;
    while (I < Line.size() && Line[I] != ' ' && Line[I] != '\t')
      ++I;
    // Blanks at the end of the line leave Start at the end, and this test keeps them from adding
    // an empty word. The words are views into the caller's text, which must outlive them.
    if (I > Start) Result.push_back(Line.substr(Start, I - Start));
  }
  return Result;
}

// A whole word as a decimal integer in [Min, Max].
bool Number(std::string_view Word, int64_t Min, int64_t Max, int64_t& Value) {
  const char* End = Word.data() + Word.size();
  // from_chars stops at the first character that is not a digit, so "12x" parses as 12 but leaves
  // Ptr short of End and is refused. Value may hold a number out of range when the answer is
  // false.
  const auto [Ptr, Error] = std::from_chars(Word.data(), End, Value);
  return Error == std::errc() && Ptr == End && Value >= Min && Value <= Max;
}

// The lines of Text that are not comments, without their line ends.
std::vector<std::string_view> MeaningfulLines(std::string_view Text) {
  // A byte order mark may open a UTF-8 file.
  if (Text.substr(0, 3) == "\xEF\xBB\xBF") Text.remove_prefix(3);
  std::vector<std::string_view> Lines;
  while (!Text.empty()) {
    const size_t End = Text.find('\n');
    std::string_view Line = Text.substr(0, End);
    // The last line may have no line end: End is then npos, and End + 1 would wrap to 0, remove
    // nothing and loop forever.
    Text.remove_prefix(End == std::string_view::npos ? Text.size() : End + 1);
    if (!Line.empty() && Line.back() == '\r') Line.remove_suffix(1);
    const size_t First = Line.find_first_not_of(" \t");
    if (First == std::string_view::npos || Line[First] == '#') continue;
    Lines.push_back(Line);
  }
  return Lines;
}

bool ParseGlyph(const std::vector<std::string_view>& W, const TFontMetrics& Metrics,
                char32_t& Codepoint, TGlyph& Glyph) {
  // The keyword and eight numbers make nine words, so V[I] comes from W[I + 1].
  if (W.size() != 9 || W[0] != "glyph") return false;
  int64_t V[8];
  if (!Number(W[1], 0, 0x10FFFF, V[0])) return false;
  for (int I = 1; I <= 4; ++I)
    if (!Number(W[static_cast<size_t>(I) + 1], 0, MaxMetric, V[I])) return false;
  // Offsets and the advance may be negative, unlike the rectangle above.
  for (int I = 5; I <= 7; ++I)
    if (!Number(W[static_cast<size_t>(I) + 1], -MaxMetric, MaxMetric, V[I])) return false;
  // A rectangle may touch the atlas's edge: in an atlas 256 wide, x 250 with w 6 fits and x 251
  // does not. The sums are 64-bit and each term is at most MaxMetric, so they cannot overflow.
  if (V[1] + V[3] > Metrics.AtlasWidth || V[2] + V[4] > Metrics.AtlasHeight) return false;
  Codepoint = static_cast<char32_t>(V[0]);
  Glyph.Rect = TRect{static_cast<int32_t>(V[1]), static_cast<int32_t>(V[2]),
                     static_cast<int32_t>(V[3]), static_cast<int32_t>(V[4])};
  Glyph.XOffset = static_cast<int32_t>(V[5]);
  Glyph.YOffset = static_cast<int32_t>(V[6]);
  Glyph.Advance = static_cast<int32_t>(V[7]);
  return true;
}

// The next code point of zero-terminated UTF-16 Text, advancing Text; 0 at the end. An unpaired
// surrogate answers 0xFFFFFFFF, which no glyph has.
char32_t NextCodepoint(const char16_t*& Text) {
  const char16_t First = *Text;
  if (First == 0) return 0;
  ++Text;
  if (First < 0xD800 || First > 0xDFFF) return First;
  // First is not the terminator, so *Text can be read; at worst it is the terminator and fails the
  // test. Text then stands just past First, and the following unit is decoded by itself.
  if (First <= 0xDBFF && *Text >= 0xDC00 && *Text <= 0xDFFF) {
    const char16_t Second = *Text++;
    // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    return 0x10000 + ((char32_t{First} - 0xD800) << 10) + (char32_t{Second} - 0xDC00);
  }
  return 0xFFFFFFFF;
}

}  // namespace

bool ParseFontMetrics(std::string_view Text, TFontMetrics& Metrics) {
  // Emptied first, so that each early return below leaves it empty.
  Metrics = TFontMetrics();
  const std::vector<std::string_view> Lines = MeaningfulLines(Text);
  if (Lines.size() < 2) return false;
  const std::vector<std::string_view> Magic = Words(Lines[0]);
  if (Magic.size() != 2 || Magic[0] != "qef" || Magic[1] != "1") return false;
  const std::vector<std::string_view> Atlas = Words(Lines[1]);
  int64_t Width = 0, Height = 0, Line = 0;
  if (Atlas.size() != 5 || Atlas[0] != "atlas" || Atlas[3] != "line" ||
      !Number(Atlas[1], 1, MaxMetric, Width) || !Number(Atlas[2], 1, MaxMetric, Height) ||
      !Number(Atlas[4], 0, MaxMetric, Line))
    return false;
  TFontMetrics Result;
  // The atlas size must be in Result before the glyph loop, because ParseGlyph checks rectangles
  // against it.
  Result.AtlasWidth = static_cast<int32_t>(Width);
  Result.AtlasHeight = static_cast<int32_t>(Height);
  Result.LineHeight = static_cast<int32_t>(Line);
  for (size_t I = 2; I < Lines.size(); ++I) {
    char32_t Codepoint = 0;
    TGlyph Glyph;
    // When a code point appears twice, the later line wins.
    if (ParseGlyph(Words(Lines[I]), Result, Codepoint, Glyph)) Result.Glyphs[Codepoint] = Glyph;
  }
  Metrics = std::move(Result);
  return true;
}

TQuadFont::TQuadFont(TRef<TQuadDevice> Device) : FDevice(std::move(Device)) {}

void TQuadFont::LoadFromFile(const char* TextureFilename, const char* MetricsFilename) {
  Guarded([&] {
    std::lock_guard Lock(FLock);
    FAtlas.reset();
    FMetrics = TFontMetrics();
    const std::string AtlasName = TextureFilename ? TextureFilename : "";
    const std::string MetricsName = MetricsFilename ? MetricsFilename : "";
    // This reason stays if an exception, swallowed by Guarded, ends the load before a more exact
    // one is set.
    FLoadError = "cannot be read";
    TImage Atlas;
    std::string Text;
    TFontMetrics Metrics;
    std::string Reason;
    if (!LoadImageFile(TextureFilename, Atlas, Reason)) {
      FLoadError = AtlasName + ": " + Reason;
      return;
    }
    if (!ReadRegularFile(MetricsFilename, MaxMetricsBytes, Text, Reason)) {
      FLoadError = MetricsName + ": " + Reason;
      return;
    }
    if (!ParseFontMetrics(Text, Metrics)) {
      FLoadError = MetricsName + ": not the metrics of a font (qef 1)";
      return;
    }
    // The metrics belong to a picture of the size they declare; any other picture is not theirs,
    // and its glyph rectangles could lie outside it.
    if (Atlas.Width != Metrics.AtlasWidth || Atlas.Height != Metrics.AtlasHeight) {
      FLoadError = AtlasName + ": " + std::to_string(Atlas.Width) + " by " +
                   std::to_string(Atlas.Height) + " pixels, where " + MetricsName + " says " +
                   std::to_string(Metrics.AtlasWidth) + " by " +
                   std::to_string(Metrics.AtlasHeight);
      return;
    }
    // The glyphs are white; the atlas's red channel is their coverage.
    for (uint32_t& Pixel : Atlas.Pixels)
      Pixel = ((Pixel & 0x00FF0000) << 8) | 0x00FFFFFF;
    // The members are filled last, so an allocation that fails here still leaves the font empty.
    // By now an atlas pixel 0xFF808080 has become 0x80FFFFFF.
    FAtlas = std::make_shared<const TImage>(std::move(Atlas));
    FMetrics = std::move(Metrics);
    FLoadError.clear();
  });
}

const char* TQuadFont::LoadError() {
  std::lock_guard Lock(FLock);
  // A font that was never loaded has no reason either and also answers null.
  return FLoadError.empty() ? nullptr : FLoadError.c_str();
}

// The pointers put in Glyphs lead into FMetrics, so they hold only until a load replaces it; hence
// the lock. A null Glyphs asks for the width alone.
int64_t TQuadFont::Layout(const char16_t* Text, std::vector<const TGlyph*>* Glyphs) const {
  int64_t Width = 0;
  for (const char16_t* Cursor = Text;;) {
    const char32_t Codepoint = NextCodepoint(Cursor);
    if (Codepoint == 0) break;
    const auto Found = FMetrics.Glyphs.find(Codepoint);
    // Skipping is safe because NextCodepoint has already moved Cursor on. Unpaired surrogates end
    // here too, as ParseGlyph accepts nothing above 0x10FFFF.
    if (Found == FMetrics.Glyphs.end()) continue;
    if (Glyphs) Glyphs->push_back(&Found->second);
    Width += Found->second.Advance;
  }
  return Width;
}

float TQuadFont::TextWidth(float Scale, const char16_t* Text) {
  if (!Text || !std::isfinite(Scale) || !(Scale > 0)) return 0;
  float Width = 0;
  Guarded([&] {
    std::lock_guard Lock(FLock);
    if (!FAtlas || FAtlas->Empty()) return;
    Width = static_cast<float>(static_cast<double>(Layout(Text, nullptr)) * Scale);
  });
  return Width;
}

void TQuadFont::TextOut(float X, float Y, float Scale, const char16_t* Text, uint32_t Color,
                        TqfAlign Align) {
  if (!Text || !std::isfinite(Scale) || !(Scale > 0)) return;
  Guarded([&] {
    std::lock_guard Lock(FLock);
    if (!FAtlas || FAtlas->Empty() || FMetrics.Glyphs.empty()) return;
    TRef<TQuadRender> Render = FDevice->CurrentRender();
    if (!Render) return;

    std::vector<const TGlyph*> Glyphs;
    // The whole text is laid out before anything is drawn, since right and centre alignment need
    // the total width. With Width 100, Scale 2 and X 300, Left becomes 100 for right and 200 for
    // centre; any other Align keeps 300.
    const int64_t Width = Layout(Text, &Glyphs);  // in unscaled pixels
    double Left = X;
    if (Align == qfaRight)
      Left = X - static_cast<double>(Width) * Scale;
    else if (Align == qfaCenter)
      Left = X - static_cast<double>(Width) * Scale / 2;

    // Pen stays a whole number and is scaled afresh for each glyph, so rounding does not build up
    // along the text. With Left 10, Scale 2 and a first advance of 7, a second glyph with XOffset
    // 1 lands at 10 + (7 + 1) * 2 = 26.
    int64_t Pen = 0;  // in unscaled pixels from Left
    for (const TGlyph* Glyph : Glyphs) {
      const double GlyphX = Left + static_cast<double>(Pen + Glyph->XOffset) * Scale;
      const double GlyphY = Y + static_cast<double>(Glyph->YOffset) * Scale;
      if (Scale == 1.0f)
        Render->DrawImage(FAtlas, Glyph->Rect, false, GlyphX, GlyphY, Color);
      else
        Render->DrawImageScaled(FAtlas, Glyph->Rect, GlyphX, GlyphY, Scale, Color);
      Pen += Glyph->Advance;
    }
  });
}
