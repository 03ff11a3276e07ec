#include "display/uGraphics.h"

#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "base/uExecutablePath.h"
#include "display/uGraphicManager.h"
#include "display/uResources.h"
#include "display/uViewRest.h"

TRef<IQuadDevice> EngineDevice;
TRef<IQuadRender> EngineRenderer;
TRef<IQuadTimer> FrameTimer;

namespace {

TGraphicManager* GraphicManager = nullptr;

// Written by the ticks, read by anyone who watches the clock.
std::atomic<uint64_t> TickCount{0};
std::atomic<uint64_t> DrawnFrameCount{0};
std::atomic<uint64_t> LastDrawing{0};
// Whether the last frame drawn showed the replay at rest; touched by the ticks alone.
bool ShowsRest = false;

// Made once and never destroyed: the log may call WakeView at any time, from any thread.
TViewRest& ViewRest() {
  static TViewRest& Rest = *new TViewRest;
  return Rest;
}

void WakeView() {
  ViewRest().Wake();
}

std::string& EngineLibraryPath() {
  // Without the executable's own folder there is no engine: the search path is never used.
  static std::string Path = [] {
    const std::filesystem::path Folder = ExecutableFolder();
    return Folder.empty() ? std::string() : (Folder / "libqei.so").string();
  }();
  return Path;
}

#ifdef __EMSCRIPTEN__
// The web page has no libraries to load: the engine is linked into it.
TRef<IQuadDevice> LoadEngine() {
  TRef<IQuadDevice> Device;
  CreateQuadDevice(Device.Receive());
  return Device;
}
#else
// The engine library stays loaded until the process ends: its objects may outlive any scope.
TRef<IQuadDevice> LoadEngine() {
  if (EngineLibraryPath().empty()) return nullptr;
  void* Library = dlopen(EngineLibraryPath().c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!Library) return nullptr;
  auto Create = reinterpret_cast<TCreateQuadDevice>(dlsym(Library, "CreateQuadDevice"));
  TRef<IQuadDevice> Device;
  if (Create) Create(Device.Receive());
  return Device;
}
#endif

}  // namespace

void TGameGraphics::SetEngineLibraryPath(const std::string& Path) {
  EngineLibraryPath() = Path;
}

void TGameGraphics::Initialize(uintptr_t CanvasHandle, int32_t Width, int32_t Heigth,
                               TGraphicManager* AGraphicManager) {
  GraphicManager = AGraphicManager;
  TickCount = DrawnFrameCount = LastDrawing = 0;
  ShowsRest = false;
  ViewRest().Start();
  if (GraphicManager) GraphicManager->ActionsList().SetAppendListener(&WakeView);
  EngineDevice = LoadEngine();
  if (!EngineDevice) return;
  EngineDevice->CreateRender(EngineRenderer.Receive());
  if (EngineRenderer) EngineRenderer->Initialize(CanvasHandle, Width, Heigth, false, true);
  TResources::Initialize();
  EngineDevice->CreateTimer(FrameTimer.Receive());
  if (!FrameTimer) return;
  FrameTimer->SetCallBack(&TGameGraphics::FrameCallback);
  FrameTimer->SetInterval(16);
}

void TGameGraphics::StartTimer() {
  if (FrameTimer) FrameTimer->SetState(true);
}

void TGameGraphics::Finalize() {
  ViewRest().Stop();
  if (GraphicManager) GraphicManager->ActionsList().SetAppendListener(nullptr);
  if (FrameTimer) FrameTimer->SetState(false);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  FrameTimer.Reset();
  TResources::Finalize();
  EngineRenderer.Reset();
  EngineDevice.Reset();
}

void TGameGraphics::FrameCallback(double* DeltaTime, uint32_t) {
  const uint64_t Tick = TickCount.fetch_add(1) + 1;
  if (!EngineRenderer || !DeltaTime) return;
  // At rest the replay's state does not move, so a new frame would be the one already shown.
  if (ShowsRest && GraphicManager && GraphicManager->IsResting()) {
    if (FrameTimer) ViewRest().Begin(FrameTimer.Get(), EngineRenderer.Get());
    return;
  }
  EngineRenderer->BeginRender();
  EngineRenderer->Clear(0);
  if (GraphicManager) GraphicManager->Draw(*DeltaTime);
  EngineRenderer->EndRender();
  ShowsRest = GraphicManager && GraphicManager->IsResting();
  DrawnFrameCount.fetch_add(1);
  LastDrawing = Tick;
}

uint64_t TGameGraphics::Ticks() {
  return TickCount;
}

uint64_t TGameGraphics::DrawnFrames() {
  return DrawnFrameCount;
}

uint64_t TGameGraphics::LastDrawingTick() {
  return LastDrawing;
}
