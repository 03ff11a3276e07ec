// The renderer: a software frame of the size given at Initialize, drawn into by textures and
// fonts, kept as the last finished frame at EndRender and presented into its window.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/QuadEngine.h"
#include "engine/QuadImage.h"
#include "engine/QuadPainter.h"
#include "model/uRefCounted.h"

class TPresenter;

class TQuadRender final : public TInterfacedObject<IQuadRender> {
 public:
  TQuadRender();

  // IQuadRender.
  void Initialize(uintptr_t Handle, int32_t Width, int32_t Height, bool IsFullscreen,
                  bool IsCreateLog) override;
  void BeginRender() override;
  void EndRender() override;
  void Clear(uint32_t Color) override;
  void SetBlendMode(TQuadBlendMode BlendMode) override;
  bool CopyLastFrame(uint32_t* Pixels, int32_t Count) override;
  void Rest(int32_t WakeFd) override;
  uint64_t PresentedFrames() override { return FPresentedFrames.load(std::memory_order_relaxed); }

  // For textures and fonts: draws the part Source of Image (a rectangle inside it) with its
  // top-left corner at (X, Y), times Color, under the current blend mode. SourceOpaque says that
  // every pixel of Source has alpha 255. Scale (nearest sampling) 1 gives exact copies.
  void DrawImage(const TImage& Image, const TRect& Source, bool SourceOpaque, double X, double Y,
                 uint32_t Color);
  void DrawImageScaled(const TImage& Image, const TRect& Source, double X, double Y, double Scale,
                       uint32_t Color);

 private:
  ~TQuadRender() override;

  // Makes the working frame hold the last finished one again, if EndRender swapped it out and
  // nothing has covered it since. Called with FLock held, before any draw.
  void MakeCurrent();
  // The working frame for the painter. Called with FLock held.
  TFrameView View() { return TFrameView{FFrame.data(), FWidth, FHeight, &FPendingClear}; }

  // Guards the working frame, its size, the blend mode and the presenter: every draw holds it.
  std::mutex FLock;
  int32_t FWidth = 0;
  int32_t FHeight = 0;
  std::vector<uint32_t> FFrame;
  // EndRender swaps the working and finished frames instead of copying; the working frame then
  // holds an older frame until a Clear covers it, or a draw first copies the finished one back.
  bool FStale = false;
  // Clear is done lazily, as the painter needs it (see TPendingClear).
  TPendingClear FPendingClear;
  TQuadBlendMode FBlendMode = qbmSrcAlpha;
  std::unique_ptr<TPresenter> FPresenter;
  std::atomic<uint64_t> FPresentedFrames{0};

  // Guards only the last finished frame, so that CopyLastFrame from another thread never waits
  // for a draw or a presentation. Taken after FLock when both are held. Only the rendering side
  // (holding FLock) changes FFinished, and only with both locks held, so it may read FFinished
  // holding FLock alone.
  std::mutex FFinishedLock;
  std::vector<uint32_t> FFinished;
  bool FHasFinished = false;
};
