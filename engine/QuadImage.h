// Pictures as the engine holds them: straight (not premultiplied) 32-bit ARGB pixels, row by row,
// decoded from PNG, JPEG or BMP files with stb_image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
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

// The largest picture file the engine reads.
constexpr size_t MaxImageFileBytes = size_t{256} << 20;

// Decodes the file at Filename into Image. Answers false, leaving Image empty and saying why in
// Reason, when the file is no regular file, cannot be read or cannot be decoded.
bool LoadImageFile(const char* Filename, TImage& Image, std::string& Reason);

// Whether every pixel of Rect, which lies inside Image, has alpha 255.
bool IsOpaque(const TImage& Image, const TRect& Rect);
