/*
 * Gives the engine's tests their objects, input pictures and expected colours. A test takes a
 * device from the library, makes the other objects from that device, loads pictures written into a
 * temporary folder, and compares the frame it reads back with the reference arithmetic. Failed
 * loading of the library and a refused frame read come back as empty results, while failures to
 * write files are thrown.
 */
#include "tests/engine/EngineTestKit.h"

#include <dlfcn.h>
#include <stdlib.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace engine_test {

TRef<IQuadDevice> LoadDevice() {
  // Opened on the first call only. The handle is kept for later calls and never closed, and a
  // failed load is remembered as well.
  static void* Library = dlopen(QEI_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
  if (!Library) return {};
  auto Create = reinterpret_cast<TCreateQuadDevice>(dlsym(Library, "CreateQuadDevice"));
  if (!Create) return {};
  TRef<IQuadDevice> Device;
  Create(Device.Receive());
  return Device;
}

TRef<IQuadRender> MakeRender(IQuadDevice* Device, int32_t Width, int32_t Height) {
  TRef<IQuadRender> Render;
  Device->CreateRender(Render.Receive());
  // A device that gives no renderer leads to an empty result here, not to a call through null.
  if (Render) Render->Initialize(0, Width, Height, false, true);
  return Render;
}

TRef<IQuadTexture> MakeTexture(IQuadDevice* Device) {
  TRef<IQuadTexture> Texture;
  Device->CreateTexture(Texture.Receive());
  return Texture;
}

TRef<IQuadFont> MakeFont(IQuadDevice* Device) {
  TRef<IQuadFont> Font;
  Device->CreateFont(Font.Receive());
  return Font;
}

TRef<IQuadTimer> MakeTimer(IQuadDevice* Device) {
  TRef<IQuadTimer> Timer;
  Device->CreateTimer(Timer.Receive());
  return Timer;
}

std::vector<uint32_t> LastFrame(IQuadRender* Render, int32_t Width, int32_t Height) {
  std::vector<uint32_t> Pixels(static_cast<size_t>(Width) * Height);
  // Emptying the vector lets a test tell a refused read from a frame that is black.
  if (!Render->CopyLastFrame(Pixels.data(), Width * Height)) Pixels.clear();
  return Pixels;
}

TTempDir::TTempDir() {
  std::string Pattern = (std::filesystem::temp_directory_path() / "qei-test-XXXXXX").string();
  // mkdtemp replaces the six X characters in the string's own buffer, so Pattern holds the real
  // name only after this call.
  if (!mkdtemp(Pattern.data())) throw std::runtime_error("cannot make a temporary folder");
  FPath = Pattern;
}

TTempDir::~TTempDir() {
  // The overload with an error code does not throw for a file it cannot remove, which matters in a
  // destructor.
  std::error_code Ignored;
  std::filesystem::remove_all(FPath, Ignored);
}

std::string TTempDir::File(const std::string& Name) const {
  return (FPath / Name).string();
}

TPicture::TPicture(int32_t AWidth, int32_t AHeight, uint32_t Fill)
    : Width(AWidth), Height(AHeight), Pixels(static_cast<size_t>(AWidth) * AHeight, Fill) {}

void WritePng(const std::string& Path, const TPicture& Picture) {
  std::vector<uint8_t> Rgba;
  Rgba.reserve(Picture.Pixels.size() * 4);
  for (uint32_t Pixel : Picture.Pixels) {
    // PNG data wants the bytes in the order red, green, blue, alpha, whereas the pixel keeps alpha
    // in its top byte.
    Rgba.push_back(static_cast<uint8_t>(Channel(Pixel, 16)));
    Rgba.push_back(static_cast<uint8_t>(Channel(Pixel, 8)));
    Rgba.push_back(static_cast<uint8_t>(Channel(Pixel, 0)));
    Rgba.push_back(static_cast<uint8_t>(Channel(Pixel, 24)));
  }
  if (!stbi_write_png(Path.c_str(), Picture.Width, Picture.Height, 4, Rgba.data(),
                      Picture.Width * 4))
    throw std::runtime_error("cannot write " + Path);
}

void WriteJpeg(const std::string& Path, const TPicture& Picture) {
  std::vector<uint8_t> Rgb;
  Rgb.reserve(Picture.Pixels.size() * 3);
  for (uint32_t Pixel : Picture.Pixels) {
    Rgb.push_back(static_cast<uint8_t>(Channel(Pixel, 16)));
    Rgb.push_back(static_cast<uint8_t>(Channel(Pixel, 8)));
    Rgb.push_back(static_cast<uint8_t>(Channel(Pixel, 0)));
  }
  if (!stbi_write_jpg(Path.c_str(), Picture.Width, Picture.Height, 3, Rgb.data(), 95))
    throw std::runtime_error("cannot write " + Path);
}

void WriteBmp24(const std::string& Path, const TPicture& Picture) {
  // BMP rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and takes (15 +
  // 3) & ~3 = 16.
  const uint32_t RowBytes = (static_cast<uint32_t>(Picture.Width) * 3 + 3) & ~3u;
  const uint32_t DataBytes = RowBytes * static_cast<uint32_t>(Picture.Height);
  // 54 is the 14-byte file header plus the 40-byte info header. The zero fill also supplies the
  // row padding and the header fields not set below, among them compression 0, which means
  // uncompressed.
  std::vector<uint8_t> File(54 + DataBytes, 0);
  // BMP numbers are little-endian, so they are stored byte by byte, whatever the order of the
  // machine.
  auto Put16 = [&](size_t At, uint32_t V) {
    File[At] = static_cast<uint8_t>(V);
    File[At + 1] = static_cast<uint8_t>(V >> 8);
  };
  auto Put32 = [&](size_t At, uint32_t V) {
    Put16(At, V & 0xFFFF);
    Put16(At + 2, V >> 16);
  };
  File[0] = 'B';
  File[1] = 'M';
  Put32(2, static_cast<uint32_t>(File.size()));
  Put32(10, 54);  // pixel data offset
  Put32(14, 40);  // BITMAPINFOHEADER
  Put32(18, static_cast<uint32_t>(Picture.Width));
  Put32(22, static_cast<uint32_t>(Picture.Height));  // positive: bottom row first
  Put16(26, 1);                                      // planes
  Put16(28, 24);                                     // bits per pixel
  Put32(34, DataBytes);
  for (int32_t Y = 0; Y < Picture.Height; ++Y) {
    // The file starts with the bottom row: in a picture of height 3, row 0 goes to the third
    // place.
    uint8_t* Row = File.data() + 54 + static_cast<size_t>(Picture.Height - 1 - Y) * RowBytes;
    for (int32_t X = 0; X < Picture.Width; ++X) {
      const uint32_t Pixel = Picture.At(X, Y);
      // BMP stores blue first, then green, then red.
      Row[X * 3] = static_cast<uint8_t>(Channel(Pixel, 0));
      Row[X * 3 + 1] = static_cast<uint8_t>(Channel(Pixel, 8));
      Row[X * 3 + 2] = static_cast<uint8_t>(Channel(Pixel, 16));
    }
  }
  std::ofstream Out(Path, std::ios::binary);
  Out.write(reinterpret_cast<const char*>(File.data()), static_cast<std::streamsize>(File.size()));
  if (!Out) throw std::runtime_error("cannot write " + Path);
}

void WriteText(const std::string& Path, const std::string& Text) {
  std::ofstream Out(Path, std::ios::binary);
  Out << Text;
  if (!Out) throw std::runtime_error("cannot write " + Path);
}

// Multiplies channel by channel, alpha included. White leaves the source as it is, and 0x80 times
// 0x80 gives (16384 + 127) / 255 = 64.
uint32_t ExpectTint(uint32_t Source, uint32_t Color) {
  return Argb(Div255(Channel(Source, 24) * Channel(Color, 24)),
              Div255(Channel(Source, 16) * Channel(Color, 16)),
              Div255(Channel(Source, 8) * Channel(Color, 8)),
              Div255(Channel(Source, 0) * Channel(Color, 0)));
}

// The tint comes first, and its alpha then weighs source against target. Alpha itself is blended
// with 255 in place of the source's value, so an opaque target stays opaque: 0x80FFFFFF over
// 0xFF000000 with a white Color gives 0xFF808080.
uint32_t ExpectBlend(uint32_t Target, uint32_t Source, uint32_t Color) {
  const uint32_t S = ExpectTint(Source, Color);
  const uint32_t A = Channel(S, 24);
  const uint32_t Inverse = 255 - A;
  return Argb(Div255(255 * A + Channel(Target, 24) * Inverse),
              Div255(Channel(S, 16) * A + Channel(Target, 16) * Inverse),
              Div255(Channel(S, 8) * A + Channel(Target, 8) * Inverse),
              Div255(Channel(S, 0) * A + Channel(Target, 0) * Inverse));
}

bool Near(uint32_t A, uint32_t B, uint32_t Tolerance) {
  for (int Shift = 0; Shift < 32; Shift += 8) {
    // The channels are subtracted as signed numbers; unsigned ones would wrap round whenever B is
    // the larger.
    const int Difference =
        static_cast<int>(Channel(A, Shift)) - static_cast<int>(Channel(B, Shift));
    if (Difference > static_cast<int>(Tolerance) || -Difference > static_cast<int>(Tolerance))
      return false;
  }
  return true;
}

std::string Hex(uint32_t Pixel) {
  char Text[16];
  std::snprintf(Text, sizeof Text, "0x%08X", Pixel);
  return Text;
}

}  // namespace engine_test
