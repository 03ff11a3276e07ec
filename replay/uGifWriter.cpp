// Animated GIF: one palette for the whole file, chosen from sample frames by the colours most
// used; each frame holds only the rectangle that changed since the one before.
#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "replay/uAnimationWriter.h"
#include "replay/uFrameDifference.h"

namespace {

// Colours counted in 4096 boxes of 16 levels a channel; the palette is the mean colour of the
// fullest boxes.
std::vector<GifColorType> ChoosePalette(const std::vector<uint32_t>& Pixels) {
  struct TBox {
    uint64_t Count = 0, R = 0, G = 0, B = 0;
  };
  std::vector<TBox> Boxes(4096);
  for (const uint32_t P : Pixels) {
    const uint32_t R = (P >> 16) & 255, G = (P >> 8) & 255, B = P & 255;
    TBox& Box = Boxes[(R >> 4) << 8 | (G >> 4) << 4 | (B >> 4)];
    ++Box.Count, Box.R += R, Box.G += G, Box.B += B;
  }
  std::sort(Boxes.begin(), Boxes.end(),
            [](const TBox& A, const TBox& B) { return A.Count > B.Count; });
  std::vector<GifColorType> Palette;
  for (const TBox& Box : Boxes)
    if (Box.Count > 0 && Palette.size() < 256)
      Palette.push_back(
          {uint8_t(Box.R / Box.Count), uint8_t(Box.G / Box.Count), uint8_t(Box.B / Box.Count)});
  Palette.resize(256, GifColorType{0, 0, 0});
  return Palette;
}

// The nearest palette entry of every colour of 5 bits a channel.
std::vector<uint8_t> NearestTable(const std::vector<GifColorType>& Palette) {
  std::vector<uint8_t> Table(32768);
  for (uint32_t Key = 0; Key < Table.size(); ++Key) {
    const int R = int(Key >> 10) * 255 / 31, G = int((Key >> 5) & 31) * 255 / 31,
              B = int(Key & 31) * 255 / 31;
    int Best = 0, BestDistance = INT32_MAX;
    for (int I = 0; I < int(Palette.size()); ++I) {
      const int DR = R - Palette[I].Red, DG = G - Palette[I].Green, DB = B - Palette[I].Blue;
      const int Distance = 2 * DR * DR + 4 * DG * DG + 3 * DB * DB;
      if (Distance < BestDistance) BestDistance = Distance, Best = I;
    }
    Table[Key] = uint8_t(Best);
  }
  return Table;
}

int WriteToString(GifFileType* Gif, const GifByteType* Bytes, int Count) {
  static_cast<std::string*>(Gif->UserData)
      ->append(reinterpret_cast<const char*>(Bytes), size_t(Count));
  return Count;
}

class TGifWriter final : public TAnimationWriter {
 public:
  TGifWriter(int32_t Width, int32_t Height, const std::vector<uint32_t>& PaletteSample)
      : FWidth(Width),
        FHeight(Height),
        FPalette(ChoosePalette(PaletteSample)),
        FNearest(NearestTable(FPalette)),
        FShownPixels(size_t(Width) * size_t(Height)),
        FShown(FShownPixels.size()) {
    int Error = 0;
    FGif = EGifOpen(&FBytes, WriteToString, &Error);
    if (!FGif) throw EExportError(std::string("GIF: ") + GifErrorString(Error));
    EGifSetGifVersion(FGif, true);
    ColorMapObject* Map = GifMakeMapObject(256, FPalette.data());
    const bool Described = Map && EGifPutScreenDesc(FGif, Width, Height, 8, 0, Map) == GIF_OK;
    GifFreeMapObject(Map);
    if (!Described) Fail();
    // Played in a loop, for ever.
    static const GifByteType Loop[3] = {1, 0, 0};
    if (EGifPutExtensionLeader(FGif, APPLICATION_EXT_FUNC_CODE) != GIF_OK ||
        EGifPutExtensionBlock(FGif, 11, "NETSCAPE2.0") != GIF_OK ||
        EGifPutExtensionBlock(FGif, 3, Loop) != GIF_OK || EGifPutExtensionTrailer(FGif) != GIF_OK)
      Fail();
  }

  ~TGifWriter() override {
    if (FGif) EGifCloseFile(FGif, nullptr);
  }

  void Add(const uint32_t* Pixels, int64_t StartMs) override {
    const TFrameRect Changed = FFrames == 0
                                   ? TFrameRect{0, 0, FWidth, FHeight}
                                   : ChangedRect(FShownPixels.data(), Pixels, FWidth, FHeight);
    if (Changed.Empty()) return;
    if (FFrames > 0) WritePending(StartMs);
    // Outside the rectangle the frame is the one shown already.
    for (int32_t Y = Changed.Top; Y < Changed.Top + Changed.Height; ++Y)
      for (int32_t X = Changed.Left; X < Changed.Left + Changed.Width; ++X) {
        const size_t I = size_t(Y) * size_t(FWidth) + size_t(X);
        const uint32_t P = FShownPixels[I] = Pixels[I];
        FShown[I] = FNearest[(P >> 9 & 0x7C00) | (P >> 6 & 0x3E0) | (P >> 3 & 0x1F)];
      }
    FPending = Changed;
    FPendingStartMs = StartMs;
    ++FFrames;
  }

  std::string Finish(int64_t EndMs) override {
    if (FFrames > 0) WritePending(EndMs);
    int Error = 0;
    const int Closed = EGifCloseFile(FGif, &Error);
    FGif = nullptr;
    if (Closed != GIF_OK) throw EExportError(std::string("GIF: ") + GifErrorString(Error));
    return std::move(FBytes);
  }

  int64_t Frames() const override { return FFrames; }

 private:
  [[noreturn]] void Fail() const {
    throw EExportError(std::string("GIF: ") + GifErrorString(FGif->Error));
  }

  // The pending frame is the one now in FShown; its delay is known once the next one comes.
  void WritePending(int64_t EndMs) {
    // Delays are in hundredths of a second, rounded at both ends so that they add up.
    const auto Centiseconds = [](int64_t Ms) { return (Ms + 5) / 10; };
    GraphicsControlBlock Control{DISPOSE_DO_NOT, false,
                                 int(Centiseconds(EndMs) - Centiseconds(FPendingStartMs)),
                                 NO_TRANSPARENT_COLOR};
    GifByteType Extension[4];
    EGifGCBToExtension(&Control, Extension);
    if (EGifPutExtension(FGif, GRAPHICS_EXT_FUNC_CODE, 4, Extension) != GIF_OK ||
        EGifPutImageDesc(FGif, FPending.Left, FPending.Top, FPending.Width, FPending.Height, false,
                         nullptr) != GIF_OK)
      Fail();
    for (int32_t Y = FPending.Top; Y < FPending.Top + FPending.Height; ++Y)
      if (EGifPutLine(FGif, &FShown[size_t(Y) * size_t(FWidth) + size_t(FPending.Left)],
                      FPending.Width) != GIF_OK)
        Fail();
  }

  int32_t FWidth, FHeight;
  std::vector<GifColorType> FPalette;
  std::vector<uint8_t> FNearest;
  std::vector<uint32_t> FShownPixels;  // the frame shown
  std::vector<uint8_t> FShown;         // its palette indices
  std::string FBytes;
  GifFileType* FGif = nullptr;
  TFrameRect FPending;
  int64_t FPendingStartMs = 0;
  int64_t FFrames = 0;
};

}  // namespace

std::unique_ptr<TAnimationWriter> MakeGifWriter(int32_t Width, int32_t Height,
                                                const std::vector<uint32_t>& Palette) {
  return std::make_unique<TGifWriter>(Width, Height, Palette);
}
