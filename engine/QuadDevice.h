// The device: the factory of every engine object, and the one that knows which renderer its
// textures and fonts draw into (the one it made last).
#pragma once

#include <mutex>

#include "engine/QuadEngine.h"
#include "engine/QuadObject.h"
#include "engine/QuadRender.h"

class TQuadDevice final : public TQuadObject<IQuadDevice> {
 public:
  // IQuadDevice.
  void CreateRender(IQuadRender** Obj) override;
  void CreateTexture(IQuadTexture** Obj) override;
  void CreateFont(IQuadFont** Obj) override;
  void CreateTimer(IQuadTimer** Obj) override;

  // The renderer made last, or empty before the first. Safe from any thread.
  TRef<TQuadRender> CurrentRender();

 private:
  ~TQuadDevice() override = default;

  std::mutex FLock;  // guards FRender
  TRef<TQuadRender> FRender;
};
