// The software painter: draws pictures into a 32-bit ARGB frame. Every draw has the same shape:
// work out the target rectangle, clip it to the frame, return early when it is empty, then run the
// one loop of its blend mode over the rows (ComposeRect). Textures and font glyphs alike go
// through here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/QuadEngine.h"
#include "engine/QuadImage.h"

// A Clear not done yet. Rows are filled with Color only where a draw needs what lies beneath
// it (it blends, or leaves a gap) and when the frame is finished; a draw that covers its pixels
// and starts at or before a row's filled edge needs no fill. So a frame that is cleared and
// then covered with opaque pictures, cell by cell like the battle field, is written only once.
struct TPendingClear {
  bool Active = false;
  uint32_t Color = 0;
  // Per row: the pixels left of this column hold their value; those from it to the right edge of
  // what is being painted are still Color.
  std::vector<int32_t> Filled;
};

// The frame drawn into: Width * Height pixels 0xAARRGGBB, the top row first, and its pending
// Clear, if it keeps one. Draws touch only the pixels inside the clip rectangle [ClipLeft,
// ClipRight) x [ClipTop, ClipBottom) as well as inside the frame; positions stay those of the
// whole frame, so a draw clipped to a part paints there exactly what it paints unclipped.
struct TFrameView {
  uint32_t* Pixels = nullptr;
  int32_t Width = 0;
  int32_t Height = 0;
  TPendingClear* Pending = nullptr;
  int32_t ClipLeft = 0;
  int32_t ClipTop = 0;
  int32_t ClipRight = INT32_MAX;
  int32_t ClipBottom = INT32_MAX;
};

// How one draw composes its pixels with the frame.
//   qbmSrcAlpha: S = source * Color per channel; A = S.alpha; the target's colour becomes
//                S * A + target * (1 - A) and its alpha A + target alpha * (1 - A).
//   qbmNone:     the target pixel becomes source * Color per channel, alpha included.
// All channel products round to nearest, so Color 0xFFFFFFFF leaves the source unchanged, and
// under qbmSrcAlpha a source alpha of 255 copies it and 0 leaves the target alone.
struct TComposition {
  TQuadBlendMode Mode = qbmSrcAlpha;
  uint32_t Color = 0xFFFFFFFF;
};

// The hot loop: composes Height rows of Width pixels of Source onto Target, each row Stride
// pixels after the one before. It assumes clipping was done: every row lies inside its picture,
// and source and target do not overlap. SourceOpaque says that every source pixel has alpha 255.
void ComposeRect(uint32_t* Target, size_t TargetStride, const uint32_t* Source, size_t SourceStride,
                 int32_t Width, int32_t Height, const TComposition& How, bool SourceOpaque);

// Fills Count pixels from Target on with Color.
void FillPixels(uint32_t* Target, size_t Count, uint32_t Color);

// Draws the part Source of Image (a rectangle inside it) with its top-left corner on pixel
// (X, Y) of Frame, clipped to the frame's edges. SourceOpaque says that every pixel of Source has
// alpha 255, which lets an untinted blend copy whole rows.
void PaintImage(const TFrameView& Frame, const TImage& Image, const TRect& Source, int64_t X,
                int64_t Y, const TComposition& How, bool SourceOpaque);

// As PaintImage, with Source scaled by Scale (nearest sampling) and its top-left corner at the
// frame position (X, Y) in fractional pixels. Scale 1 gives exact copies.
void PaintImageScaled(const TFrameView& Frame, const TImage& Image, const TRect& Source, double X,
                      double Y, double Scale, const TComposition& How);

// Rounds a position to its pixel (down, toward minus infinity). Answers false for positions so far
// out (or not finite) that nothing placed there can reach a frame.
bool PixelOf(double Position, int64_t& Pixel);
