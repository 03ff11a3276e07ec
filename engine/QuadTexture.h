// A texture: a decoded picture cut into equal frames.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/QuadDevice.h"
#include "engine/QuadEngine.h"
#include "engine/QuadImage.h"
#include "engine/QuadObject.h"

class TQuadTexture final : public TQuadObject<IQuadTexture> {
 public:
  explicit TQuadTexture(TRef<TQuadDevice> Device);

  // IQuadTexture.
  void LoadFromFile(uint8_t RegisterIndex, const char* Filename, int32_t PatternWidth,
                    int32_t PatternHeight, int32_t ColorKey) override;
  void Draw(double X, double Y, uint32_t Color) override;
  void DrawFrame(double X, double Y, uint16_t Pattern, uint32_t Color) override;
  const char* LoadError() override;

 private:
  ~TQuadTexture() override = default;

  // One frame: where it lies in the picture, and whether all its pixels are opaque.
  struct TFrame {
    TRect Rect;
    bool Opaque = false;
  };

  TRef<TQuadDevice> FDevice;
  std::mutex FLock;  // guards the picture and its frames against a load during a draw
  std::shared_ptr<const TImage> FImage;
  std::vector<TFrame> FFrames;
  std::string FLoadError;  // empty once a load succeeded
};
