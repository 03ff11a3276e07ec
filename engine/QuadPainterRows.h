// The painter's hot loops for this processor: one table of them per instruction set, the widest
// that the processor has chosen once. Each loop runs over the rows of one clipped rectangle and
// assumes that clipping was done: every row lies inside its picture, and source and target do
// not overlap.
#pragma once

#include <cstddef>
#include <cstdint>

// One rectangle to compose: Height rows of Width pixels, each row Stride pixels after the last.
struct TRectJob {
  uint32_t* Target;
  size_t TargetStride;
  const uint32_t* Source;
  size_t SourceStride;
  int32_t Width;
  int32_t Height;
  uint32_t Color;
};

using TRectLoop = void (*)(const TRectJob& Job);

struct TRectKernels {
  TRectLoop Copy;         // qbmNone untinted, or any opaque source untinted: rows are copied
  TRectLoop Blend;        // qbmSrcAlpha, untinted
  TRectLoop BlendTinted;  // qbmSrcAlpha, times Color
  TRectLoop Tint;         // qbmNone, times Color
};

// The loops for the processor the engine runs on, chosen at the first call: AVX2 where the
// processor has it, unless the environment sets QEI_NO_AVX2.
const TRectKernels& RectKernels();

// The loops of each instruction set: the baseline of the target (SSE2 on x86-64), and AVX2
// where the engine is built for x86-64 (QEI_HAVE_AVX2).
const TRectKernels& BaselineRectKernels();
const TRectKernels& Avx2RectKernels();
