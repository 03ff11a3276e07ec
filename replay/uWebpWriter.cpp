// Animated WebP: each frame is the rectangle that changed since the one before, encoded lossy by
// libwebp and laid over the frame before by libwebp's animation muxer. Comparing frames here, row
// by row, costs a fraction of what the general animation encoder spends on it.
#include <webp/encode.h>
#include <webp/mux.h>

#include <algorithm>
#include <vector>

#include "replay/uAnimationWriter.h"
#include "replay/uFrameDifference.h"

namespace {

class TWebpWriter final : public TAnimationWriter {
 public:
  TWebpWriter(int32_t Width, int32_t Height)
      : FWidth(Width), FHeight(Height), FShown(size_t(Width) * size_t(Height)) {
    if (!WebPConfigInit(&FConfig))
      throw EExportError("WebP: the library is not the one this program was built with");
    FConfig.quality = 80;
    FConfig.method = 0;
    FMux = WebPMuxNew();
    const WebPMuxAnimParams Loop{0xFF000000u, 0};
    if (!FMux || WebPMuxSetCanvasSize(FMux, Width, Height) != WEBP_MUX_OK ||
        WebPMuxSetAnimationParams(FMux, &Loop) != WEBP_MUX_OK) {
      WebPMuxDelete(FMux);
      throw EExportError("WebP: the animation could not be begun");
    }
  }

  ~TWebpWriter() override {
    WebPMuxDelete(FMux);
    WebPFree(const_cast<uint8_t*>(FPending.bytes));
  }

  void Add(const uint32_t* Pixels, int64_t StartMs) override {
    TFrameRect Changed = FFrames == 0 ? TFrameRect{0, 0, FWidth, FHeight}
                                      : ChangedRect(FShown.data(), Pixels, FWidth, FHeight);
    if (Changed.Empty()) return;
    // Frames lie at even offsets.
    Changed.Width += Changed.Left % 2, Changed.Left -= Changed.Left % 2;
    Changed.Height += Changed.Top % 2, Changed.Top -= Changed.Top % 2;
    if (FFrames > 0) PushPending(StartMs);
    // Outside the rectangle the frame is the one shown already.
    const size_t First = size_t(Changed.Top) * size_t(FWidth);
    std::copy(Pixels + First, Pixels + First + size_t(Changed.Height) * size_t(FWidth),
              FShown.begin() + long(First));
    Encode(Changed);
    FPendingRect = Changed;
    FPendingStartMs = StartMs;
    ++FFrames;
  }

  std::string Finish(int64_t EndMs) override {
    if (FFrames > 0) PushPending(EndMs);
    WebPData Data;
    WebPDataInit(&Data);
    if (WebPMuxAssemble(FMux, &Data) != WEBP_MUX_OK)
      throw EExportError("WebP: the animation could not be assembled");
    std::string Bytes(reinterpret_cast<const char*>(Data.bytes), Data.size);
    WebPDataClear(&Data);
    return Bytes;
  }

  int64_t Frames() const override { return FFrames; }

 private:
  // The rectangle of the frame now in FShown, into FPending. The view's pixels are opaque: the
  // alpha byte is passed over.
  void Encode(const TFrameRect& Rect) {
    WebPPicture Picture;
    WebPMemoryWriter Writer;
    if (!WebPPictureInit(&Picture)) throw EExportError("WebP: no picture");
    WebPMemoryWriterInit(&Writer);
    Picture.use_argb = 1;
    Picture.width = Rect.Width;
    Picture.height = Rect.Height;
    Picture.writer = WebPMemoryWrite;
    Picture.custom_ptr = &Writer;
    const auto* Corner = reinterpret_cast<const uint8_t*>(
        &FShown[size_t(Rect.Top) * size_t(FWidth) + size_t(Rect.Left)]);
    const bool Encoded =
        WebPPictureImportBGRX(&Picture, Corner, FWidth * 4) && WebPEncode(&FConfig, &Picture);
    WebPPictureFree(&Picture);
    if (!Encoded) {
      WebPMemoryWriterClear(&Writer);
      throw EExportError("WebP: a frame could not be encoded");
    }
    FPending = {Writer.mem, Writer.size};
  }

  void PushPending(int64_t EndMs) {
    WebPMuxFrameInfo Frame{};
    Frame.bitstream = FPending;
    Frame.x_offset = FPendingRect.Left;
    Frame.y_offset = FPendingRect.Top;
    Frame.duration = int(EndMs - FPendingStartMs);
    Frame.id = WEBP_CHUNK_ANMF;
    Frame.dispose_method = WEBP_MUX_DISPOSE_NONE;
    Frame.blend_method = WEBP_MUX_NO_BLEND;
    const WebPMuxError Pushed = WebPMuxPushFrame(FMux, &Frame, 1);
    WebPFree(const_cast<uint8_t*>(FPending.bytes));
    FPending = {nullptr, 0};
    if (Pushed != WEBP_MUX_OK) throw EExportError("WebP: a frame could not be added");
  }

  int32_t FWidth, FHeight;
  std::vector<uint32_t> FShown;
  WebPConfig FConfig;
  WebPMux* FMux = nullptr;
  WebPData FPending{nullptr, 0};
  TFrameRect FPendingRect;
  int64_t FPendingStartMs = 0;
  int64_t FFrames = 0;
};

}  // namespace

std::unique_ptr<TAnimationWriter> MakeWebpWriter(int32_t Width, int32_t Height) {
  return std::make_unique<TWebpWriter>(Width, Height);
}
