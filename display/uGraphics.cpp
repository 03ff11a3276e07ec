#include "display/uGraphics.h"

#include <dlfcn.h>

#include <chrono>
#include <thread>

#include "display/uGraphicManager.h"
#include "display/uResources.h"
#include "platform/uExecutablePath.h"

TRef<IQuadDevice> EngineDevice;
TRef<IQuadRender> EngineRenderer;
TRef<IQuadTimer> FrameTimer;

namespace {

TGraphicManager* GraphicManager = nullptr;

std::string& EngineLibraryPath() {
  // Without the executable's own folder there is no engine: the search path is never used.
  static std::string Path = [] {
    const std::filesystem::path Folder = ExecutableFolder();
    return Folder.empty() ? std::string() : (Folder / "libqei.so").string();
  }();
  return Path;
}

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

}  // namespace

void TGameGraphics::SetEngineLibraryPath(const std::string& Path) {
  EngineLibraryPath() = Path;
}

void TGameGraphics::Initialize(uintptr_t CanvasHandle, int32_t Width, int32_t Heigth,
                               TGraphicManager* AGraphicManager) {
  GraphicManager = AGraphicManager;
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
  if (FrameTimer) FrameTimer->SetState(false);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  FrameTimer.Reset();
  TResources::Finalize();
  EngineRenderer.Reset();
  EngineDevice.Reset();
}

void TGameGraphics::FrameCallback(double* DeltaTime, uint32_t) {
  if (!EngineRenderer || !DeltaTime) return;
  EngineRenderer->BeginRender();
  EngineRenderer->Clear(0);
  if (GraphicManager) GraphicManager->Draw(*DeltaTime);
  EngineRenderer->EndRender();
}
