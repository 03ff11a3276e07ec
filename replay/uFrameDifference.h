// The rectangle in which one frame of the view differs from the one before, which is all that an
// animation needs to store of it.
#pragma once

#include <algorithm>
#include <cstdint>

struct TFrameRect {
  int32_t Left = 0, Top = 0, Width = 0, Height = 0;
  bool Empty() const { return Width == 0 || Height == 0; }
};

// The smallest rectangle outside which Before and After, Width by Height pixels of type T row by
// row, are alike; empty when they are alike everywhere.
template <class T>
TFrameRect ChangedRect(const T* Before, const T* After, int32_t Width, int32_t Height) {
  int32_t Left = Width, Right = -1, Top = Height, Bottom = -1;
  for (int32_t Y = 0; Y < Height; ++Y) {
    const T* A = Before + size_t(Y) * size_t(Width);
    const T* B = After + size_t(Y) * size_t(Width);
    if (std::equal(A, A + Width, B)) continue;
    Top = std::min(Top, Y), Bottom = Y;
    int32_t L = 0, R = Width - 1;
    while (A[L] == B[L])
      ++L;
    while (A[R] == B[R])
      --R;
    Left = std::min(Left, L), Right = std::max(Right, R);
  }
  if (Bottom < 0) return {};
  return {Left, Top, Right - Left + 1, Bottom - Top + 1};
}
