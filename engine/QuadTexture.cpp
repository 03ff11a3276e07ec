/*
 * Cuts a picture file into equal frames and passes the chosen one to the device's current
 * renderer. A load drops the old picture first, builds the new one in locals and stores it only
 * when complete, so after a refused load the texture has no frames and draws nothing. A draw holds
 * the texture's lock while the renderer takes its own.
 */
#include "engine/QuadTexture.h"

#include <utility>

#include "engine/QuadGuard.h"

TQuadTexture::TQuadTexture(TRef<TQuadDevice> Device) : FDevice(std::move(Device)) {}

void TQuadTexture::LoadFromFile(uint8_t, const char* Filename, int32_t PatternWidth,
                                int32_t PatternHeight, int32_t) {
  Guarded([&] {
    std::lock_guard Lock(FLock);
    FImage.reset();
    FFrames.clear();
    FLoadError = "cannot be read";
    if (PatternWidth < 0 || PatternHeight < 0) {
      FLoadError = "a frame size below 0";
      return;
    }
    TImage Image;
    if (!LoadImageFile(Filename, Image, FLoadError)) return;
    // A frame size of 0 takes the whole picture along that side. Frames are cut row by row, left
    // to right, top to bottom; a partial frame at the right or bottom edge is not a frame.
    const int32_t Width = PatternWidth == 0 ? Image.Width : PatternWidth;
    const int32_t Height = PatternHeight == 0 ? Image.Height : PatternHeight;
    // Whole division: a 100 by 70 picture in 32 by 32 frames gives 3 columns and 2 rows, and a
    // frame wider or taller than the picture gives 0 and is refused below.
    const int32_t Columns = Image.Width / Width;
    const int32_t Rows = Image.Height / Height;
    std::vector<TFrame> Frames;
    Frames.reserve(static_cast<size_t>(Columns) * static_cast<size_t>(Rows));
    for (int32_t Row = 0; Row < Rows; ++Row)
      for (int32_t Column = 0; Column < Columns; ++Column) {
        TFrame Frame;
        Frame.Rect = TRect{Column * Width, Row * Height, Width, Height};
        Frame.Opaque = IsOpaque(Image, Frame.Rect);
        Frames.push_back(Frame);
      }
    if (Frames.empty()) {
      FLoadError = "smaller than one frame of " + std::to_string(Width) + " by " +
                   std::to_string(Height) + " pixels";
      return;
    }
    FImage = std::make_shared<const TImage>(std::move(Image));
    FFrames = std::move(Frames);
    FLoadError.clear();
  });
}

// The text belongs to the texture and holds only until the next load. Null is also the answer
// before any load.
const char* TQuadTexture::LoadError() {
  std::lock_guard Lock(FLock);
  return FLoadError.empty() ? nullptr : FLoadError.c_str();
}

void TQuadTexture::Draw(double X, double Y, uint32_t Color) {
  DrawFrame(X, Y, 0, Color);
}

void TQuadTexture::DrawFrame(double X, double Y, uint16_t Pattern, uint32_t Color) {
  Guarded([&] {
    std::lock_guard Lock(FLock);
    // This also covers a texture without a picture, whose frame list is empty.
    if (Pattern >= FFrames.size()) return;
    TRef<TQuadRender> Render = FDevice->CurrentRender();
    if (!Render) return;
    const TFrame& Frame = FFrames[Pattern];
    Render->DrawImage(FImage, Frame.Rect, Frame.Opaque, X, Y, Color);
  });
}
