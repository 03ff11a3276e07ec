// The engine never lets an exception cross its boundary: every interface method that can fail
// (by running out of memory, say) runs its body through Guarded, which swallows what escapes and
// leaves the object as the failed step left it.
#pragma once

#include <utility>

template <class TBody>
void Guarded(TBody&& Body) noexcept {
  try {
    std::forward<TBody>(Body)();
  } catch (...) {
    // Nothing crosses the boundary; the call simply did not happen (or only in part).
  }
}
