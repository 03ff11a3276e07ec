#include "engine/QuadPainter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr uint32_t White = 0xFFFFFFFF;

// X / 255 rounded to nearest, exact for 0 <= X <= 255 * 255.
inline uint32_t Div255(uint32_t X) {
  X += 128;
  return (X + (X >> 8)) >> 8;
}

inline uint32_t Channel(uint32_t Pixel, int Shift) { return (Pixel >> Shift) & 0xFF; }

// The source pixel times the colour, channel by channel.
inline uint32_t TintPixel(uint32_t Pixel, uint32_t Color) {
  return (Div255(Channel(Pixel, 24) * Channel(Color, 24)) << 24) |
         (Div255(Channel(Pixel, 16) * Channel(Color, 16)) << 16) |
         (Div255(Channel(Pixel, 8) * Channel(Color, 8)) << 8) |
         Div255(Channel(Pixel, 0) * Channel(Color, 0));
}

// Blends the (already tinted) source pixel over the target pixel; see TComposition.
inline uint32_t BlendPixel(uint32_t Target, uint32_t Source) {
  const uint32_t A = Source >> 24;
  if (A == 0xFF) return Source;
  if (A == 0) return Target;
  const uint32_t Inverse = 255 - A;
  return (Div255(255 * A + Channel(Target, 24) * Inverse) << 24) |
         (Div255(Channel(Source, 16) * A + Channel(Target, 16) * Inverse) << 16) |
         (Div255(Channel(Source, 8) * A + Channel(Target, 8) * Inverse) << 8) |
         Div255(Channel(Source, 0) * A + Channel(Target, 0) * Inverse);
}

#if defined(__SSE2__)

// The same arithmetic on two pixels at a time, one channel in each 16-bit lane (blue, green, red,
// alpha, then the second pixel). The results equal those of the scalar helpers bit for bit.
inline __m128i Div255x8(__m128i X) {
  const __m128i T = _mm_add_epi16(X, _mm_set1_epi16(128));
  return _mm_srli_epi16(_mm_add_epi16(T, _mm_srli_epi16(T, 8)), 8);
}

inline __m128i SpreadAlpha(__m128i Lanes) {
  Lanes = _mm_shufflelo_epi16(Lanes, _MM_SHUFFLE(3, 3, 3, 3));
  return _mm_shufflehi_epi16(Lanes, _MM_SHUFFLE(3, 3, 3, 3));
}

template <bool Tinted>
inline __m128i BlendLanes(__m128i Source, __m128i Target, __m128i Tint) {
  if constexpr (Tinted) Source = Div255x8(_mm_mullo_epi16(Source, Tint));
  const __m128i A = SpreadAlpha(Source);
  const __m128i Inverse = _mm_sub_epi16(_mm_set1_epi16(255), A);
  // The source's alpha lane counts as 255, so that the target alpha becomes A + alpha * (1 - A).
  const __m128i Full = _mm_or_si128(Source, _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0));
  return Div255x8(_mm_add_epi16(_mm_mullo_epi16(Full, A), _mm_mullo_epi16(Target, Inverse)));
}

template <bool Tinted>
void BlendRow(uint32_t* Target, const uint32_t* Source, int32_t Count, uint32_t Color) {
  const __m128i Zero = _mm_setzero_si128();
  const __m128i AlphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  const __m128i Tint = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(Color)), Zero);
  int32_t I = 0;
  for (; I + 4 <= Count; I += 4) {
    const __m128i Src = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Source + I));
    const __m128i Alpha = _mm_and_si128(Src, AlphaMask);
    // Four transparent pixels change nothing; four opaque untinted ones are a plain copy.
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(Alpha, Zero)) == 0xFFFF) continue;
    __m128i* Out = reinterpret_cast<__m128i*>(Target + I);
    if (!Tinted && _mm_movemask_epi8(_mm_cmpeq_epi32(Alpha, AlphaMask)) == 0xFFFF) {
      _mm_storeu_si128(Out, Src);
      continue;
    }
    const __m128i Dst = _mm_loadu_si128(Out);
    const __m128i Low =
        BlendLanes<Tinted>(_mm_unpacklo_epi8(Src, Zero), _mm_unpacklo_epi8(Dst, Zero), Tint);
    const __m128i High =
        BlendLanes<Tinted>(_mm_unpackhi_epi8(Src, Zero), _mm_unpackhi_epi8(Dst, Zero), Tint);
    _mm_storeu_si128(Out, _mm_packus_epi16(Low, High));
  }
  for (; I < Count; ++I)
    Target[I] = BlendPixel(Target[I], Tinted ? TintPixel(Source[I], Color) : Source[I]);
}

void TintRow(uint32_t* Target, const uint32_t* Source, int32_t Count, uint32_t Color) {
  const __m128i Zero = _mm_setzero_si128();
  const __m128i Tint = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(Color)), Zero);
  int32_t I = 0;
  for (; I + 4 <= Count; I += 4) {
    const __m128i Src = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Source + I));
    const __m128i Low = Div255x8(_mm_mullo_epi16(_mm_unpacklo_epi8(Src, Zero), Tint));
    const __m128i High = Div255x8(_mm_mullo_epi16(_mm_unpackhi_epi8(Src, Zero), Tint));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(Target + I), _mm_packus_epi16(Low, High));
  }
  for (; I < Count; ++I) Target[I] = TintPixel(Source[I], Color);
}

#else

template <bool Tinted>
void BlendRow(uint32_t* Target, const uint32_t* Source, int32_t Count, uint32_t Color) {
  for (int32_t I = 0; I < Count; ++I)
    Target[I] = BlendPixel(Target[I], Tinted ? TintPixel(Source[I], Color) : Source[I]);
}

void TintRow(uint32_t* Target, const uint32_t* Source, int32_t Count, uint32_t Color) {
  for (int32_t I = 0; I < Count; ++I) Target[I] = TintPixel(Source[I], Color);
}

#endif

// Clips the rectangle [X0, X1) x [Y0, Y1) to the frame; answers false when nothing is left.
bool ClipToFrame(const TFrameView& Frame, int64_t& X0, int64_t& Y0, int64_t& X1, int64_t& Y1) {
  X0 = std::max<int64_t>(X0, 0);
  Y0 = std::max<int64_t>(Y0, 0);
  X1 = std::min<int64_t>(X1, Frame.Width);
  Y1 = std::min<int64_t>(Y1, Frame.Height);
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

// Maps a target pixel (its centre) back to a source row or column under Scale, nearest sampling.
int32_t SampleOf(int64_t TargetPixel, double Origin, double Scale, int32_t Size) {
  const double Source = std::floor((static_cast<double>(TargetPixel) + 0.5 - Origin) / Scale);
  if (!(Source > 0)) return 0;
  return Source >= Size ? Size - 1 : static_cast<int32_t>(Source);
}

}  // namespace

void ComposeRow(uint32_t* Target, const uint32_t* Source, int32_t Count, const TComposition& How) {
  if (Count <= 0) return;
  if (How.Mode == qbmNone) {
    if (How.Color == White)
      std::memcpy(Target, Source, static_cast<size_t>(Count) * sizeof(uint32_t));
    else
      TintRow(Target, Source, Count, How.Color);
  } else if (How.Mode == qbmSrcAlpha) {
    if (How.Color == White)
      BlendRow<false>(Target, Source, Count, How.Color);
    else
      BlendRow<true>(Target, Source, Count, How.Color);
  }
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

  // An opaque source drawn untinted covers the target whatever the mode: whole rows are copied.
  TComposition Effective = How;
  if (SourceOpaque && How.Color == White) Effective.Mode = qbmNone;

  const int32_t Count = static_cast<int32_t>(X1 - X0);
  const size_t SourceX = static_cast<size_t>(Source.X + (X0 - X));
  const size_t SourceY = static_cast<size_t>(Source.Y + (Y0 - Y));
  const size_t ImageWidth = static_cast<size_t>(Image.Width);
  const size_t FrameWidth = static_cast<size_t>(Frame.Width);
  for (int64_t Row = Y0; Row < Y1; ++Row) {
    const uint32_t* From =
        Image.Pixels.data() + (SourceY + static_cast<size_t>(Row - Y0)) * ImageWidth + SourceX;
    uint32_t* To = Frame.Pixels + static_cast<size_t>(Row) * FrameWidth + static_cast<size_t>(X0);
    ComposeRow(To, From, Count, Effective);
  }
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
    ComposeRow(To, Scratch.data(), Count, How);
  }
}
