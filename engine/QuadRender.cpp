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
    FPresenter.reset();
    FWidth = FHeight = 0;
    FFrame.clear();
    FFrame.shrink_to_fit();
    FStale = false;
    FPendingClear = TPendingClear();
    {
      std::lock_guard Finished(FFinishedLock);
      FFinished.clear();
      FFinished.shrink_to_fit();
      FHasFinished = false;
    }
    if (Width <= 0 || Height <= 0 || Width > MaxSide || Height > MaxSide ||
        int64_t{Width} * Height > MaxPixels)
      return;
    // Both buffers are made before either is kept, so that a failed allocation leaves the
    // renderer uninitialised rather than half made.
    const size_t Count = static_cast<size_t>(Width) * static_cast<size_t>(Height);
    std::vector<uint32_t> Frame(Count, 0);
    std::vector<uint32_t> Finished(Count, 0);
    std::vector<int32_t> Filled(static_cast<size_t>(Height), Width);
    FFrame = std::move(Frame);
    FPendingClear.Filled = std::move(Filled);
    {
      std::lock_guard FinishedLock(FFinishedLock);
      FFinished = std::move(Finished);
    }
    FWidth = Width;
    FHeight = Height;
    FPresenter = TPresenter::Open(Handle, Width, Height);
  });
}

void TQuadRender::BeginRender() {
  // Every frame is drawn over what the previous one left; the program clears it first.
}

void TQuadRender::EndRender() {
  Guarded([&] {
    std::lock_guard Lock(FLock);
    if (FFrame.empty()) return;
    MakeCurrent();
    FinishClear(View());
    if (FPresenter && FPresenter->Present(FFrame.data()))
      FPresentedFrames.fetch_add(1, std::memory_order_relaxed);
    std::lock_guard Finished(FFinishedLock);
    if (FFinished.size() != FFrame.size()) return;
    FFrame.swap(FFinished);
    FHasFinished = true;
    FStale = true;
  });
}

void TQuadRender::Clear(uint32_t Color) {
  Guarded([&] {
    std::lock_guard Lock(FLock);
    if (FFrame.empty()) return;
    ClearFrame(View(), Color);
    FStale = false;
  });
}

void TQuadRender::Rest(int32_t WakeFd) {
  if (WakeFd < 0) return;
  Guarded([&] {
    for (;;) {
      int XFd = -1;
      {
        std::lock_guard Lock(FLock);
        // Only the rendering side, which holds FLock, changes the finished frame.
        if (FPresenter && FHasFinished && FPresenter->PresentIfExposed(FFinished.data()))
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

void TQuadRender::MakeCurrent() {
  if (!FStale) return;
  std::memcpy(FFrame.data(), FFinished.data(), FFrame.size() * sizeof(uint32_t));
  FStale = false;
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
    std::lock_guard Finished(FFinishedLock);
    if (!FHasFinished || static_cast<size_t>(Count) != FFinished.size()) return;
    std::memcpy(Pixels, FFinished.data(), FFinished.size() * sizeof(uint32_t));
    Copied = true;
  });
  return Copied;
}

// The two draws below are called by textures and fonts inside their own Guarded bodies.
void TQuadRender::DrawImage(const TImage& Image, const TRect& Source, bool SourceOpaque, double X,
                            double Y, uint32_t Color) {
  int64_t PixelX = 0, PixelY = 0;
  if (!PixelOf(X, PixelX) || !PixelOf(Y, PixelY)) return;
  std::lock_guard Lock(FLock);
  MakeCurrent();
  PaintImage(View(), Image, Source, PixelX, PixelY, TComposition{FBlendMode, Color}, SourceOpaque);
}

void TQuadRender::DrawImageScaled(const TImage& Image, const TRect& Source, double X, double Y,
                                  double Scale, uint32_t Color) {
  std::lock_guard Lock(FLock);
  MakeCurrent();
  PaintImageScaled(View(), Image, Source, X, Y, Scale, TComposition{FBlendMode, Color});
}
