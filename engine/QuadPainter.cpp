#include "engine/QuadPainter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/QuadPainterRows.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr uint32_t White = 0xFFFFFFFF;

// Clips the rectangle [X0, X1) x [Y0, Y1) to the frame and its clip rectangle; answers false
// when nothing is left.
bool ClipToFrame(const TFrameView& Frame, int64_t& X0, int64_t& Y0, int64_t& X1, int64_t& Y1) {
  X0 = std::max<int64_t>(X0, std::max(0, Frame.ClipLeft));
  Y0 = std::max<int64_t>(Y0, std::max(0, Frame.ClipTop));
  X1 = std::min<int64_t>(X1, std::min(Frame.Width, Frame.ClipRight));
  Y1 = std::min<int64_t>(Y1, std::min(Frame.Height, Frame.ClipBottom));
  return X0 < X1 && Y0 < Y1;
}

// Whether the draw can change the frame at all.
bool Paints(const TFrameView& Frame, const TImage& Image, const TRect& Source,
            const TComposition& How) {
  if (!Frame.Pixels || Frame.Width <= 0 || Frame.Height <= 0) return false;
  if (Source.Width <= 0 || Source.Height <= 0 || !Image.Contains(Source)) return false;
  if (How.Mode != qbmSrcAlpha && How.Mode != qbmNone) return false;
  return !(How.Mode == qbmSrcAlpha && (How.Color >> 24) == 0);
}

// Before a draw into [X0, X1) x [Y0, Y1) (clipped), fills what the pending Clear owes there.
// Covers says that the draw replaces its target pixels whatever they hold.
void PrepareRows(const TFrameView& Frame, int64_t X0, int64_t X1, int64_t Y0, int64_t Y1,
                 bool Covers) {
  TPendingClear* Pending = Frame.Pending;
  if (!Pending || !Pending->Active) return;
  const size_t Width = static_cast<size_t>(Frame.Width);
  const int32_t Left = static_cast<int32_t>(X0);
  const int32_t Right = static_cast<int32_t>(X1);
  for (int64_t Row = Y0; Row < Y1; ++Row) {
    int32_t& Filled = Pending->Filled[static_cast<size_t>(Row)];
    if (Filled >= Right) continue;
    // A covering draw needs only the gap before it filled; any other needs all it touches.
    const int32_t End = Covers ? Left : Right;
    if (Filled < End)
      FillPixels(Frame.Pixels + static_cast<size_t>(Row) * Width + static_cast<size_t>(Filled),
                 static_cast<size_t>(End - Filled), Pending->Color);
    Filled = Right;
  }
}

// Whether a draw replaces its target pixels whatever they hold.
bool Covers(const TComposition& How, bool SourceOpaque) {
  return How.Mode == qbmNone || (SourceOpaque && How.Color == White);
}

// Maps a target pixel (its centre) back to a source row or column under Scale, nearest sampling.
int32_t SampleOf(int64_t TargetPixel, double Origin, double Scale, int32_t Size) {
  const double Source = std::floor((static_cast<double>(TargetPixel) + 0.5 - Origin) / Scale);
  if (!(Source > 0)) return 0;
  return Source >= Size ? Size - 1 : static_cast<int32_t>(Source);
}

}  // namespace

void ComposeRect(uint32_t* Target, size_t TargetStride, const uint32_t* Source, size_t SourceStride,
                 int32_t Width, int32_t Height, const TComposition& How, bool SourceOpaque) {
  if (Width <= 0 || Height <= 0) return;
  static const TRectKernels& Kernels = RectKernels();
  const TRectJob Job{Target, TargetStride, Source, SourceStride, Width, Height, How.Color};
  // An opaque source drawn untinted covers the target whatever the mode: rows are copied.
  if (How.Color == White && (How.Mode == qbmNone || SourceOpaque))
    Kernels.Copy(Job);
  else if (How.Mode == qbmNone)
    Kernels.Tint(Job);
  else if (How.Mode == qbmSrcAlpha)
    (How.Color == White ? Kernels.Blend : Kernels.BlendTinted)(Job);
}

void FillPixels(uint32_t* Target, size_t Count, uint32_t Color) {
  // A colour of four equal bytes (transparent black, opaque white) is a plain memset, the
  // fastest fill there is; others are stored 16 bytes at a time.
  if ((Color & 0xFF) * 0x01010101u == Color) {
    std::memset(Target, static_cast<int>(Color & 0xFF), Count * sizeof(uint32_t));
    return;
  }
  size_t I = 0;
#if defined(__SSE2__)
  const __m128i Four = _mm_set1_epi32(static_cast<int>(Color));
  for (; I + 4 <= Count; I += 4)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(Target + I), Four);
#endif
  for (; I < Count; ++I)
    Target[I] = Color;
}

bool PixelOf(double Position, int64_t& Pixel) {
  // Nothing that the engine draws is wider than 2^31 pixels, so positions beyond 2^40 miss every
  // frame; the bound keeps the integer arithmetic of the clipping far from overflow.
  constexpr double Far = 1099511627776.0;
  if (!std::isfinite(Position) || Position > Far || Position < -Far) return false;
  Pixel = static_cast<int64_t>(std::floor(Position));
  return true;
}

void PaintImage(const TFrameView& Frame, const TImage& Image, const TRect& Source, int64_t X,
                int64_t Y, const TComposition& How, bool SourceOpaque) {
  if (!Paints(Frame, Image, Source, How)) return;
  int64_t X0 = X, Y0 = Y, X1 = X + Source.Width, Y1 = Y + Source.Height;
  if (!ClipToFrame(Frame, X0, Y0, X1, Y1)) return;
  PrepareRows(Frame, X0, X1, Y0, Y1, Covers(How, SourceOpaque));

  const size_t SourceX = static_cast<size_t>(Source.X + (X0 - X));
  const size_t SourceY = static_cast<size_t>(Source.Y + (Y0 - Y));
  const size_t ImageWidth = static_cast<size_t>(Image.Width);
  const size_t FrameWidth = static_cast<size_t>(Frame.Width);
  ComposeRect(Frame.Pixels + static_cast<size_t>(Y0) * FrameWidth + static_cast<size_t>(X0),
              FrameWidth, Image.Pixels.data() + SourceY * ImageWidth + SourceX, ImageWidth,
              static_cast<int32_t>(X1 - X0), static_cast<int32_t>(Y1 - Y0), How, SourceOpaque);
}

void PaintImageScaled(const TFrameView& Frame, const TImage& Image, const TRect& Source, double X,
                      double Y, double Scale, const TComposition& How) {
  if (!std::isfinite(Scale) || !(Scale > 0)) return;
  if (Scale == 1.0) {
    int64_t PixelX = 0, PixelY = 0;
    if (PixelOf(X, PixelX) && PixelOf(Y, PixelY))
      PaintImage(Frame, Image, Source, PixelX, PixelY, How, false);
    return;
  }
  if (!Paints(Frame, Image, Source, How)) return;
  int64_t X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
  if (!PixelOf(X, X0) || !PixelOf(Y, Y0) || !PixelOf(X + Source.Width * Scale, X1) ||
      !PixelOf(Y + Source.Height * Scale, Y1))
    return;
  if (!ClipToFrame(Frame, X0, Y0, X1, Y1)) return;
  PrepareRows(Frame, X0, X1, Y0, Y1, Covers(How, false));

  // Each target row is gathered from its nearest source row into a scratch row, which the one
  // row loop then composes like any other draw.
  const int32_t Count = static_cast<int32_t>(X1 - X0);
  std::vector<int32_t> Columns(static_cast<size_t>(Count));
  for (int32_t I = 0; I < Count; ++I)
    Columns[static_cast<size_t>(I)] = Source.X + SampleOf(X0 + I, X, Scale, Source.Width);
  std::vector<uint32_t> Scratch(static_cast<size_t>(Count));
  for (int64_t Row = Y0; Row < Y1; ++Row) {
    const int32_t SourceRow = Source.Y + SampleOf(Row, Y, Scale, Source.Height);
    const uint32_t* From = Image.Pixels.data() + static_cast<size_t>(SourceRow) * Image.Width;
    for (int32_t I = 0; I < Count; ++I)
      Scratch[static_cast<size_t>(I)] = From[Columns[static_cast<size_t>(I)]];
    uint32_t* To = Frame.Pixels + static_cast<size_t>(Row) * static_cast<size_t>(Frame.Width) +
                   static_cast<size_t>(X0);
    ComposeRect(To, 0, Scratch.data(), 0, Count, 1, How, false);
  }
}
