// The painter's hot loops, written once over a vector width, for the files that build them for
// one instruction set each (QuadPainterRows*.cpp). Everything here has internal linkage: each of
// those files gets its own copy, compiled for its own instructions, and no copy built for AVX2
// can stand in for the baseline one at link time.
//
// The arithmetic is that of TComposition (QuadPainter.h), exact to the bit in every width:
//   tint:  S = source * colour / 255 per channel, rounded to nearest;
//   blend: target = (S * A + target * (255 - A)) / 255 per colour channel, rounded, and
//          target alpha = (255 * A + alpha * (255 - A)) / 255, where A = S.alpha.
#pragma once

#include <cstdint>
#include <tuple>

#include "engine/QuadPainterRows.h"

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace {

// --- One pixel ----------------------------------------------------------------------------------

// X / 255 rounded to nearest, exact for 0 <= X <= 255 * 255.
inline uint32_t Div255(uint32_t X) {
  X += 128;
  return (X + (X >> 8)) >> 8;
}

inline uint32_t Channel(uint32_t Pixel, int Shift) {
  return (Pixel >> Shift) & 0xFF;
}

inline uint32_t TintPixel(uint32_t Pixel, uint32_t Color) {
  return (Div255(Channel(Pixel, 24) * Channel(Color, 24)) << 24) |
         (Div255(Channel(Pixel, 16) * Channel(Color, 16)) << 16) |
         (Div255(Channel(Pixel, 8) * Channel(Color, 8)) << 8) |
         Div255(Channel(Pixel, 0) * Channel(Color, 0));
}

// Blends the (already tinted) source pixel over the target pixel.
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

// --- Groups of pixels ---------------------------------------------------------------------------
// TVec is a vector width: its operations on 32-bit pixels and 16-bit lanes. A group of pixels is
// split into two vectors of 16-bit lanes, one holding each pixel's blue and red, the other its
// green and alpha, so that one multiplication serves two channels of every pixel.

#if defined(__SSE2__)

struct TVec128 {
  using V = __m128i;
  static constexpr int32_t Pixels = 4;
  static V Load(const uint32_t* P) { return _mm_loadu_si128(reinterpret_cast<const V*>(P)); }
  static void Store(uint32_t* P, V X) { _mm_storeu_si128(reinterpret_cast<V*>(P), X); }
  static V Zero() { return _mm_setzero_si128(); }
  static V Set32(uint32_t X) { return _mm_set1_epi32(static_cast<int>(X)); }
  static V Set16(uint16_t X) { return _mm_set1_epi16(static_cast<short>(X)); }
  static V And(V A, V B) { return _mm_and_si128(A, B); }
  static V Or(V A, V B) { return _mm_or_si128(A, B); }
  static V Add16(V A, V B) { return _mm_add_epi16(A, B); }
  static V Sub16(V A, V B) { return _mm_sub_epi16(A, B); }
  static V Mul16(V A, V B) { return _mm_mullo_epi16(A, B); }
  static V MulHigh16(V A, V B) { return _mm_mulhi_epu16(A, B); }
  static V ShiftRight32(V A, int N) { return _mm_srli_epi32(A, N); }
  static V ShiftLeft16(V A, int N) { return _mm_slli_epi16(A, N); }
  // Each pixel's upper 16-bit lane (alpha, in the green and alpha vector) into both its lanes.
  static V SpreadUpper(V Lanes) {
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(Lanes, 0xF5), 0xF5);
  }
  static bool All32(V A, V B) { return _mm_movemask_epi8(_mm_cmpeq_epi32(A, B)) == 0xFFFF; }
};

#endif

#if defined(__AVX2__)

struct TVec256 {
  using V = __m256i;
  static constexpr int32_t Pixels = 8;
  static V Load(const uint32_t* P) { return _mm256_loadu_si256(reinterpret_cast<const V*>(P)); }
  static void Store(uint32_t* P, V X) { _mm256_storeu_si256(reinterpret_cast<V*>(P), X); }
  static V Zero() { return _mm256_setzero_si256(); }
  static V Set32(uint32_t X) { return _mm256_set1_epi32(static_cast<int>(X)); }
  static V Set16(uint16_t X) { return _mm256_set1_epi16(static_cast<short>(X)); }
  static V And(V A, V B) { return _mm256_and_si256(A, B); }
  static V Or(V A, V B) { return _mm256_or_si256(A, B); }
  static V Add16(V A, V B) { return _mm256_add_epi16(A, B); }
  static V Sub16(V A, V B) { return _mm256_sub_epi16(A, B); }
  static V Mul16(V A, V B) { return _mm256_mullo_epi16(A, B); }
  static V MulHigh16(V A, V B) { return _mm256_mulhi_epu16(A, B); }
  static V ShiftRight32(V A, int N) { return _mm256_srli_epi32(A, N); }
  static V ShiftLeft16(V A, int N) { return _mm256_slli_epi16(A, N); }
  static V SpreadUpper(V Lanes) {
    return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(Lanes, 0xF5), 0xF5);
  }
  static bool All32(V A, V B) { return _mm256_movemask_epi8(_mm256_cmpeq_epi32(A, B)) == -1; }
};

#endif

template <class TVec>
inline typename TVec::V Div255Lanes(typename TVec::V X) {
  // ((X + 128) * 257) >> 16 equals the scalar Div255 for every X up to 255 * 255.
  return TVec::MulHigh16(TVec::Add16(X, TVec::Set16(128)), TVec::Set16(257));
}

// The colour's blue and red, and its green and alpha, as 16-bit lanes of every pixel.
template <class TVec>
struct TTint {
  typename TVec::V BlueRed;
  typename TVec::V GreenAlpha;
  explicit TTint(uint32_t Color)
      : BlueRed(TVec::Set32(Color & 0x00FF00FF)),
        GreenAlpha(TVec::Set32((Color >> 8) & 0x00FF00FF)) {}
};

// Blends a group of source pixels (times the colour when Tinted) over the target pixels.
template <class TVec, bool Tinted>
inline typename TVec::V BlendGroup(typename TVec::V Source, typename TVec::V Target,
                                   const TTint<TVec>& Tint) {
  using V = typename TVec::V;
  const V Mask = TVec::Set32(0x00FF00FF);
  V BlueRed = TVec::And(Source, Mask);
  V GreenAlpha = TVec::And(TVec::ShiftRight32(Source, 8), Mask);
  if constexpr (Tinted) {
    BlueRed = Div255Lanes<TVec>(TVec::Mul16(BlueRed, Tint.BlueRed));
    GreenAlpha = Div255Lanes<TVec>(TVec::Mul16(GreenAlpha, Tint.GreenAlpha));
  }
  const V A = TVec::SpreadUpper(GreenAlpha);
  const V Inverse = TVec::Sub16(TVec::Set16(255), A);
  // The source's alpha lane counts as 255, so that the target alpha becomes A + alpha * (1 - A).
  const V GreenFull = TVec::Or(GreenAlpha, TVec::Set32(0x00FF0000));
  const V TargetBlueRed = TVec::And(Target, Mask);
  const V TargetGreenAlpha = TVec::And(TVec::ShiftRight32(Target, 8), Mask);
  const V OutBlueRed =
      Div255Lanes<TVec>(TVec::Add16(TVec::Mul16(BlueRed, A), TVec::Mul16(TargetBlueRed, Inverse)));
  const V OutGreenAlpha = Div255Lanes<TVec>(
      TVec::Add16(TVec::Mul16(GreenFull, A), TVec::Mul16(TargetGreenAlpha, Inverse)));
  return TVec::Or(OutBlueRed, TVec::ShiftLeft16(OutGreenAlpha, 8));
}

// Blends whole groups of TVec::Pixels from the start of a row; answers how many pixels it did.
template <class TVec, bool Tinted>
int32_t BlendGroups(uint32_t* Target, const uint32_t* Source, int32_t Count,
                    const TTint<TVec>& Tint) {
  using V = typename TVec::V;
  const V Zero = TVec::Zero();
  const V AlphaMask = TVec::Set32(0xFF000000u);
  int32_t I = 0;
  for (; I + TVec::Pixels <= Count; I += TVec::Pixels) {
    const V Src = TVec::Load(Source + I);
    const V Alpha = TVec::And(Src, AlphaMask);
    // A group of transparent pixels changes nothing; opaque untinted ones are a plain copy.
    if (TVec::All32(Alpha, Zero)) continue;
    if (!Tinted && TVec::All32(Alpha, AlphaMask)) {
      TVec::Store(Target + I, Src);
      continue;
    }
    TVec::Store(Target + I, BlendGroup<TVec, Tinted>(Src, TVec::Load(Target + I), Tint));
  }
  return I;
}

template <class TVec>
int32_t TintGroups(uint32_t* Target, const uint32_t* Source, int32_t Count,
                   const TTint<TVec>& Tint) {
  using V = typename TVec::V;
  const V Mask = TVec::Set32(0x00FF00FF);
  int32_t I = 0;
  for (; I + TVec::Pixels <= Count; I += TVec::Pixels) {
    const V Src = TVec::Load(Source + I);
    const V BlueRed = Div255Lanes<TVec>(TVec::Mul16(TVec::And(Src, Mask), Tint.BlueRed));
    const V GreenAlpha = Div255Lanes<TVec>(
        TVec::Mul16(TVec::And(TVec::ShiftRight32(Src, 8), Mask), Tint.GreenAlpha));
    TVec::Store(Target + I, TVec::Or(BlueRed, TVec::ShiftLeft16(GreenAlpha, 8)));
  }
  return I;
}

template <class TVec>
int32_t CopyGroups(uint32_t* Target, const uint32_t* Source, int32_t Count, const TTint<TVec>&) {
  int32_t I = 0;
  for (; I + TVec::Pixels <= Count; I += TVec::Pixels)
    TVec::Store(Target + I, TVec::Load(Source + I));
  return I;
}

// --- Rectangles ---------------------------------------------------------------------------------
// Each row: the widest groups first, then narrower ones, then single pixels. Every width gives
// the same result, so where a row is cut does not show.

enum class TLoop { Copy, Blend, BlendTinted, Tint };

template <TLoop Loop, class TVec>
int32_t Groups(uint32_t* Target, const uint32_t* Source, int32_t Count, const TTint<TVec>& Tint) {
  if constexpr (Loop == TLoop::Copy) return CopyGroups<TVec>(Target, Source, Count, Tint);
  if constexpr (Loop == TLoop::Blend) return BlendGroups<TVec, false>(Target, Source, Count, Tint);
  if constexpr (Loop == TLoop::BlendTinted)
    return BlendGroups<TVec, true>(Target, Source, Count, Tint);
  if constexpr (Loop == TLoop::Tint) return TintGroups<TVec>(Target, Source, Count, Tint);
}

template <TLoop Loop>
inline uint32_t OnePixel(uint32_t Target, uint32_t Source, uint32_t Color) {
  if constexpr (Loop == TLoop::Copy) return Source;
  if constexpr (Loop == TLoop::Blend) return BlendPixel(Target, Source);
  if constexpr (Loop == TLoop::BlendTinted) return BlendPixel(Target, TintPixel(Source, Color));
  if constexpr (Loop == TLoop::Tint) return TintPixel(Source, Color);
}

template <TLoop Loop, class... TVecs>
void RectWith(const TRectJob& Job) {
  // The colour in the lanes of each width, made once for the whole rectangle.
  [[maybe_unused]] const auto Tints = std::make_tuple(TTint<TVecs>(Job.Color)...);
  uint32_t* TargetRow = Job.Target;
  const uint32_t* SourceRow = Job.Source;
  for (int32_t Row = 0; Row < Job.Height; ++Row) {
    int32_t I = 0;
    ((I += Groups<Loop, TVecs>(TargetRow + I, SourceRow + I, Job.Width - I,
                               std::get<TTint<TVecs>>(Tints))),
     ...);
    for (; I < Job.Width; ++I)
      TargetRow[I] = OnePixel<Loop>(TargetRow[I], SourceRow[I], Job.Color);
    TargetRow += Job.TargetStride;
    SourceRow += Job.SourceStride;
  }
}

template <class... TVecs>
constexpr TRectKernels KernelsWith() {
  return TRectKernels{&RectWith<TLoop::Copy, TVecs...>, &RectWith<TLoop::Blend, TVecs...>,
                      &RectWith<TLoop::BlendTinted, TVecs...>, &RectWith<TLoop::Tint, TVecs...>};
}

}  // namespace
