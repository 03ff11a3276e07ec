// A bitmap font of our own format: an atlas picture (white glyphs on black, the red channel being
// each pixel's coverage) and a metrics file that says where each glyph lies.
//
// The metrics file is UTF-8 text:
//   qef 1
//   atlas <width> <height> line <lineHeight>
//   glyph <codepoint> <x> <y> <w> <h> <xoffset> <yoffset> <advance>
//   ...
// (x, y, w, h) is the glyph's rectangle in the atlas, (xoffset, yoffset) where that rectangle's
// top-left corner goes relative to the pen at the top of the line, advance the pen's step, all in
// pixels. Lines starting with '#' and blank lines are comments.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/QuadDevice.h"
#include "engine/QuadEngine.h"
#include "engine/QuadImage.h"
#include "engine/QuadObject.h"

// One glyph of the metrics file.
struct TGlyph {
  TRect Rect;           // in the atlas
  int32_t XOffset = 0;  // of the rectangle's left edge from the pen, pixels
  int32_t YOffset = 0;  // of the rectangle's top edge from the top of the line, pixels
  int32_t Advance = 0;  // the pen's step, pixels
};

struct TFontMetrics {
  int32_t AtlasWidth = 0;
  int32_t AtlasHeight = 0;
  int32_t LineHeight = 0;
  std::unordered_map<char32_t, TGlyph> Glyphs;
};

// Parses a metrics file. Answers false (Metrics empty) when the two header lines are missing or
// malformed; a glyph line that is malformed, or whose rectangle leaves the atlas the header
// declares, is skipped; so is any other line it does not know.
bool ParseFontMetrics(std::string_view Text, TFontMetrics& Metrics);

class TQuadFont final : public TQuadObject<IQuadFont> {
 public:
  explicit TQuadFont(TRef<TQuadDevice> Device);

  // IQuadFont. A picture that cannot be read, metrics that cannot be read or parsed, or a
  // picture whose size is not the one the metrics declare, leave the font empty: it draws
  // nothing.
  void LoadFromFile(const char* TextureFilename, const char* MetricsFilename) override;
  // The text's width is the sum of its glyphs' advances, times Scale: alignment 2 ends the last
  // advance at X, alignment 3 puts the middle of that width at X. Characters without a glyph
  // (and unpaired surrogates) are skipped.
  void TextOut(float X, float Y, float Scale, const char16_t* Text, uint32_t Color,
               TqfAlign Align) override;
  const char* LoadError() override;
  float TextWidth(float Scale, const char16_t* Text) override;

 private:
  // The glyphs of Text that the font has, in order, and the sum of their advances in unscaled
  // pixels. FLock must be held.
  int64_t Layout(const char16_t* Text, std::vector<const TGlyph*>* Glyphs) const;

  ~TQuadFont() override = default;

  TRef<TQuadDevice> FDevice;
  std::mutex FLock;  // guards the atlas and the metrics against a load during a draw
  std::shared_ptr<const TImage> FAtlas;  // white, with the atlas's red channel as alpha
  TFontMetrics FMetrics;
  std::string FLoadError;  // empty once a load succeeded
};
