// Pictures as the engine holds them: straight (not premultiplied) 32-bit ARGB pixels, row by row,
// decoded from PNG, JPEG or BMP files with stb_image.
#pragma once

#include <cstdint>
#include <vector>

// A rectangle of pixels: its top-left corner and its size.
struct TRect {
  int32_t X = 0;
  int32_t Y = 0;
  int32_t Width = 0;
  int32_t Height = 0;
};

// A decoded picture. Pixels holds Width * Height values 0xAARRGGBB, the top row first.
struct TImage {
  int32_t Width = 0;
  int32_t Height = 0;
  std::vector<uint32_t> Pixels;

  bool Empty() const { return Width <= 0 || Height <= 0; }
  // Whether Rect lies wholly inside the picture.
  bool Contains(const TRect& Rect) const;
};

// Decodes the file at Filename into Image. Answers false, leaving Image empty, when the file cannot
// be opened or decoded.
bool LoadImageFile(const char* Filename, TImage& Image);

// Whether every pixel of Rect, which lies inside Image, has alpha 255.
bool IsOpaque(const TImage& Image, const TRect& Rect);
