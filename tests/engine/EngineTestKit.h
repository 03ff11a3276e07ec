// What the engine's tests share: loading libqei.so exactly as the program does (dlopen, then
// dlsym("CreateQuadDevice")), temporary folders, pictures written for a test, and frame reads.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/QuadEngine.h"
#include "model/uRefCounted.h"

namespace engine_test {

// A new device from the library at QEI_LIBRARY_PATH, or empty when it cannot be loaded. The
// library stays loaded for the rest of the process, as in the program.
TRef<IQuadDevice> LoadDevice();

// A renderer of Width by Height from Device, initialised offscreen (window handle 0).
TRef<IQuadRender> MakeRender(IQuadDevice* Device, int32_t Width, int32_t Height);

TRef<IQuadTexture> MakeTexture(IQuadDevice* Device);
TRef<IQuadFont> MakeFont(IQuadDevice* Device);
TRef<IQuadTimer> MakeTimer(IQuadDevice* Device);

// The last finished frame of Render, Width * Height pixels; empty when CopyLastFrame refuses.
std::vector<uint32_t> LastFrame(IQuadRender* Render, int32_t Width, int32_t Height);

// A folder of its own under the system's temporary folder, removed with everything in it when
// the object goes.
class TTempDir {
 public:
  TTempDir();
  ~TTempDir();
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;

  // The path of Name inside the folder.
  std::string File(const std::string& Name) const;

 private:
  std::filesystem::path FPath;
};

// A picture in memory: Width * Height pixels 0xAARRGGBB, the top row first.
struct TPicture {
  int32_t Width = 0;
  int32_t Height = 0;
  std::vector<uint32_t> Pixels;

  TPicture() = default;
  TPicture(int32_t AWidth, int32_t AHeight, uint32_t Fill = 0);
  uint32_t& At(int32_t X, int32_t Y) { return Pixels[static_cast<size_t>(Y) * Width + X]; }
  uint32_t At(int32_t X, int32_t Y) const { return Pixels[static_cast<size_t>(Y) * Width + X]; }
};

// Writes Picture as an RGBA PNG (alpha kept).
void WritePng(const std::string& Path, const TPicture& Picture);
// Writes Picture as a JPEG of quality 95 (alpha dropped).
void WriteJpeg(const std::string& Path, const TPicture& Picture);
// Writes Picture as an uncompressed 24-bit BMP (alpha dropped), the format of fonts/tex.bmp.
void WriteBmp24(const std::string& Path, const TPicture& Picture);
void WriteText(const std::string& Path, const std::string& Text);

// X / 255 rounded to nearest: what the engine's channel products must give.
inline uint32_t Div255(uint32_t X) {
  return (X + 127) / 255;
}
inline uint32_t Channel(uint32_t Pixel, int Shift) {
  return (Pixel >> Shift) & 0xFF;
}
inline uint32_t Argb(uint32_t A, uint32_t R, uint32_t G, uint32_t B) {
  return (A << 24) | (R << 16) | (G << 8) | B;
}

// The reference arithmetic of the two blend modes, written plainly, channel by channel.
uint32_t ExpectTint(uint32_t Source, uint32_t Color);
uint32_t ExpectBlend(uint32_t Target, uint32_t Source, uint32_t Color);

// Whether two pixels differ by at most Tolerance in every channel.
bool Near(uint32_t A, uint32_t B, uint32_t Tolerance);

// The pixel as 0xAARRGGBB text, for messages.
std::string Hex(uint32_t Pixel);

}  // namespace engine_test
