// The baseline loops, and the choice among the instruction sets.
#include <cstdlib>

#include "engine/QuadPainterKernel.h"

const TRectKernels& BaselineRectKernels() {
#if defined(__SSE2__)
  static constexpr TRectKernels Kernels = KernelsWith<TVec128>();
#else
  static constexpr TRectKernels Kernels = KernelsWith<>();
#endif
  return Kernels;
}

const TRectKernels& RectKernels() {
  static const TRectKernels& Chosen = []() -> const TRectKernels& {
#if defined(QEI_HAVE_AVX2)
    // QEI_NO_AVX2 keeps to the baseline, so that its tests run on processors with AVX2 too.
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2") && !std::getenv("QEI_NO_AVX2")) return Avx2RectKernels();
#endif
    return BaselineRectKernels();
  }();
  return Chosen;
}
