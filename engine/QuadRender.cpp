#include "engine/QuadRender.h"

#include <poll.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "engine/QuadGuard.h"
#include "engine/QuadPresenter.h"

namespace {

// The largest frame accepted: 16384 pixels a side and 64 Mi pixels in all (256 MiB a buffer).
constexpr int32_t MaxSide = 16384;
constexpr int64_t MaxPixels = int64_t{1} << 26;

}  // namespace

TQuadRender::TQuadRender() = default;

TQuadRender::~TQuadRender() = default;

void TQuadRender::Initialize(uintptr_t Handle, int32_t Width, int32_t Height, bool, bool) {
  Guarded([&] {
    std::lock_guard Lock(FLock);
    // A new Initialize starts over: the old window and frames are dropped first.
    FRetained.Reset(nullptr, 0, 0);
    FPixels = nullptr;
    FPresenter.reset();
    FWidth = FHeight = 0;
    FOwnPixels.clear();
    FOwnPixels.shrink_to_fit();
    FHasFinished = false;
    if (Width <= 0 || Height <= 0 || Width > MaxSide || Height > MaxSide ||
        int64_t{Width} * Height > MaxPixels)
      return;
    const size_t Count = static_cast<size_t>(Width) * static_cast<size_t>(Height);
    std::unique_ptr<TPresenter> Presenter = TPresenter::Open(Handle, Width, Height);
    uint32_t* Pixels = Presenter ? Presenter->SharedPixels() : nullptr;
    std::vector<uint32_t> Own;
    if (Pixels)
      std::memset(Pixels, 0, Count * sizeof(uint32_t));
    else
      Own.assign(Count, 0);
    // Everything is made before anything is kept, so that a failed allocation leaves the
    // renderer uninitialised rather than half made.
    FOwnPixels = std::move(Own);
    FPixels = Pixels ? Pixels : FOwnPixels.data();
    FPresenter = std::move(Presenter);
    FWidth = Width;
    FHeight = Height;
    FRetained.Reset(FPixels, Width, Height);
  });
}

void TQuadRender::BeginRender() {
  // Every frame is drawn over what the previous one left; the program clears it first.
}

void TQuadRender::EndRender() {
  Guarded([&] {
    std::lock_guard Lock(FLock);
    if (!FPixels) return;
    const std::vector<TRect>& Painted = FRetained.Finish();
    if (FPresenter && !Painted.empty() && FPresenter->Present(FPixels, Painted))
      FPresentedFrames.fetch_add(1, std::memory_order_relaxed);
    FHasFinished = true;
  });
}

void TQuadRender::Clear(uint32_t Color) {
  Guarded([&] {
    std::lock_guard Lock(FLock);
    FRetained.Clear(Color);
  });
}

void TQuadRender::Rest(int32_t WakeFd) {
  if (WakeFd < 0) return;
  Guarded([&] {
    for (;;) {
      int XFd = -1;
      {
        std::lock_guard Lock(FLock);
        // Between two ends of frame the kept frame is the last finished one.
        if (FPresenter && FHasFinished && FPresenter->PresentIfExposed(FPixels))
          FPresentedFrames.fetch_add(1, std::memory_order_relaxed);
        if (FPresenter) XFd = FPresenter->EventDescriptor();
      }
      pollfd Watched[2] = {{WakeFd, POLLIN, 0}, {XFd, POLLIN, 0}};
      const int Ready = poll(Watched, XFd >= 0 ? 2 : 1, -1);
      if (Ready < 0 && errno != EINTR) return;
      if (Watched[0].revents) return;
    }
  });
}

void TQuadRender::SetBlendMode(TQuadBlendMode BlendMode) {
  // A mode the engine does not know leaves the current one.
  if (BlendMode != qbmNone && BlendMode != qbmSrcAlpha) return;
  Guarded([&] {
    std::lock_guard Lock(FLock);
    FBlendMode = BlendMode;
  });
}

bool TQuadRender::CopyLastFrame(uint32_t* Pixels, int32_t Count) {
  if (!Pixels || Count <= 0) return false;
  bool Copied = false;
  Guarded([&] {
    std::lock_guard Lock(FLock);
    const size_t Size = static_cast<size_t>(FWidth) * static_cast<size_t>(FHeight);
    if (!FHasFinished || static_cast<size_t>(Count) != Size) return;
    std::memcpy(Pixels, FPixels, Size * sizeof(uint32_t));
    Copied = true;
  });
  return Copied;
}

// The two draws below are called by textures and fonts inside their own Guarded bodies.
void TQuadRender::DrawImage(const std::shared_ptr<const TImage>& Image, const TRect& Source,
                            bool SourceOpaque, double X, double Y, uint32_t Color) {
  int64_t PixelX = 0, PixelY = 0;
  if (!PixelOf(X, PixelX) || !PixelOf(Y, PixelY)) return;
  std::lock_guard Lock(FLock);
  FRetained.Draw(Image, Source, SourceOpaque, PixelX, PixelY, TComposition{FBlendMode, Color});
}

void TQuadRender::DrawImageScaled(const std::shared_ptr<const TImage>& Image, const TRect& Source,
                                  double X, double Y, double Scale, uint32_t Color) {
  std::lock_guard Lock(FLock);
  FRetained.DrawScaled(Image, Source, X, Y, Scale, TComposition{FBlendMode, Color});
}
