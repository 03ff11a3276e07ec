// The loops built for AVX2 (this file alone is compiled with -mavx2): eight pixels at a time,
// then four, then one. Used only where the processor has AVX2.
#include "engine/QuadPainterKernel.h"

const TRectKernels& Avx2RectKernels() {
  static constexpr TRectKernels Kernels = KernelsWith<TVec256, TVec128>();
  return Kernels;
}
