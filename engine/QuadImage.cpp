// The one place where stb_image is compiled into the engine.
#include "engine/QuadImage.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_HDR
#define STBI_NO_LINEAR
#define STBI_FAILURE_USERMSG
#include <stb/stb_image.h>

#include <climits>

#include "engine/QuadFile.h"

bool TImage::Contains(const TRect& Rect) const {
  // Negative sizes are refused here, but a rectangle of no area passes, even one lying on the
  // right or bottom edge. The sums below are 64-bit so that a large X plus Width cannot wrap and
  // seem to fit.
  if (Rect.X < 0 || Rect.Y < 0 || Rect.Width < 0 || Rect.Height < 0) return false;
  return int64_t{Rect.X} + Rect.Width <= Width && int64_t{Rect.Y} + Rect.Height <= Height;
}

bool LoadImageFile(const char* Filename, TImage& Image, std::string& Reason) {
  Image = TImage();
  std::string Bytes;
  if (!ReadRegularFile(Filename, MaxImageFileBytes, Bytes, Reason)) return false;
  // stb_image takes the length as an int; this guards the cast below should MaxImageFileBytes ever
  // grow past that.
  if (Bytes.size() > size_t{INT32_MAX}) {
    Reason = "too large";
    return false;
  }
  int Width = 0;
  int Height = 0;
  int Channels = 0;
  // The final 4 asks for RGBA whatever the file holds, which is why the copy loop can step four
  // bytes a pixel.
  stbi_uc* Data =
      stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(Bytes.data()),
                            static_cast<int>(Bytes.size()), &Width, &Height, &Channels, 4);
  if (!Data) {
    Reason = std::string("cannot be decoded: ") + stbi_failure_reason();
    return false;
  }
  // stb_image caps the pixel count well below what a vector of 32-bit pixels can hold; the check
  // keeps the arithmetic below safe whatever it answers.
  if (Width <= 0 || Height <= 0 || int64_t{Width} * Height > (int64_t{1} << 28)) {
    stbi_image_free(Data);
    Reason = "too many pixels";
    return false;
  }
  const size_t Count = static_cast<size_t>(Width) * static_cast<size_t>(Height);
  Image.Pixels.resize(Count);
  const stbi_uc* Source = Data;
  for (size_t I = 0; I < Count; ++I, Source += 4) {
    // The bytes R, G, B, A are packed as ARGB: 10 20 30 FF in hexadecimal becomes 0xFF102030.
    Image.Pixels[I] = (uint32_t{Source[3]} << 24) | (uint32_t{Source[0]} << 16) |
                      (uint32_t{Source[1]} << 8) | uint32_t{Source[2]};
  }
  stbi_image_free(Data);
  // Set after the pixels are in place, so Image stays Empty() until then.
  Image.Width = Width;
  Image.Height = Height;
  return true;
}

bool IsOpaque(const TImage& Image, const TRect& Rect) {
  // A rectangle of no area has no pixel to fail and answers true.
  for (int32_t Row = 0; Row < Rect.Height; ++Row) {
    const uint32_t* Pixel =
        Image.Pixels.data() + static_cast<size_t>(Rect.Y + Row) * Image.Width + Rect.X;
    for (int32_t Col = 0; Col < Rect.Width; ++Col)
      if ((Pixel[Col] >> 24) != 0xFF) return false;
  }
  return true;
}
