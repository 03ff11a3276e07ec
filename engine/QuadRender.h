// The renderer: a software frame of the size given at Initialize, drawn into by textures and
// fonts, kept as the last finished frame at EndRender and presented into its window. The frame
// is kept from one frame to the next (see TRetainedFrame): draws are recorded and, at EndRender,
// only the tiles whose draws changed are painted and presented. Where the server shares memory,
// the frame lives in the shared image itself, so presenting copies nothing.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/QuadEngine.h"
#include "engine/QuadImage.h"
#include "engine/QuadObject.h"
#include "engine/QuadPainter.h"
#include "engine/QuadRetainedFrame.h"

class TPresenter;

class TQuadRender final : public TQuadObject<IQuadRender> {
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
  // every pixel of Source has alpha 255. Scale (nearest sampling) 1 gives exact copies. The
  // renderer keeps Image until the draw is painted and compared with the next frame's.
  void DrawImage(const std::shared_ptr<const TImage>& Image, const TRect& Source, bool SourceOpaque,
                 double X, double Y, uint32_t Color);
  void DrawImageScaled(const std::shared_ptr<const TImage>& Image, const TRect& Source, double X,
                       double Y, double Scale, uint32_t Color);

 private:
  ~TQuadRender() override;

  // Guards the frame, its size, the blend mode and the presenter: every draw holds it.
  std::mutex FLock;
  int32_t FWidth = 0;
  int32_t FHeight = 0;
  // The frame's pixels: the presenter's shared image, or FOwnPixels.
  uint32_t* FPixels = nullptr;
  std::vector<uint32_t> FOwnPixels;
  TRetainedFrame FRetained;
  TQuadBlendMode FBlendMode = qbmSrcAlpha;
  std::unique_ptr<TPresenter> FPresenter;
  std::atomic<uint64_t> FPresentedFrames{0};

  // Between two ends of frame the kept pixels are the last finished frame: draws are only
  // recorded until EndRender paints them.
  bool FHasFinished = false;
};
