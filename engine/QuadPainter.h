// The software painter: draws pictures into a 32-bit ARGB frame. Every draw has the same shape:
// work out the target rectangle, clip it to the frame, return early when it is empty, then run the
// one row loop of its blend mode (ComposeRow) over the rows. Textures and font glyphs alike go
// through here.
#pragma once

#include <cstdint>

#include "engine/QuadEngine.h"
#include "engine/QuadImage.h"

// The frame drawn into: Width * Height pixels 0xAARRGGBB, the top row first.
struct TFrameView {
  uint32_t* Pixels = nullptr;
  int32_t Width = 0;
  int32_t Height = 0;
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

// The hot loop: composes Count pixels of Source onto Count pixels of Target. It assumes clipping
// was done: both ranges lie inside their pictures and do not overlap.
void ComposeRow(uint32_t* Target, const uint32_t* Source, int32_t Count, const TComposition& How);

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
