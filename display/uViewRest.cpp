#include "display/uViewRest.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

#include "engine/QuadEngine.h"

#ifdef __EMSCRIPTEN__
// The web page has no threads to rest in: its animation frames simply draw nothing new.
TViewRest::TViewRest() : FWakeFd(-1) {}
#else
TViewRest::TViewRest() : FWakeFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
#endif

TViewRest::~TViewRest() {
  Stop();
  if (FWakeFd >= 0) close(FWakeFd);
}

void TViewRest::Begin(IQuadTimer* Timer, IQuadRender* Render) {
  // Without a descriptor to wake on, the clock keeps ticking as it always did.
  if (FWakeFd < 0) return;
  std::lock_guard Lock(FLock);
  if (FStopping) return;
  // From inside the tick the timer does not wait for the tick under way: this one.
  Timer->SetState(false);
  FTimer = Timer;
  FRender = Render;
  FRequested = true;
  if (!FThread.joinable()) FThread = std::thread(&TViewRest::Run, this);
  FChanged.notify_all();
}

void TViewRest::Wake() {
  if (FWakeFd < 0) return;
  const uint64_t One = 1;
  // A full counter is readable all the same, so a write that fails changes nothing.
  [[maybe_unused]] const ssize_t Written = write(FWakeFd, &One, sizeof One);
}

void TViewRest::Stop() {
  {
    std::lock_guard Lock(FLock);
    FStopping = true;
    FChanged.notify_all();
  }
  Wake();
  if (FThread.joinable()) FThread.join();
  FThread = std::thread();
}

void TViewRest::Start() {
  std::lock_guard Lock(FLock);
  FStopping = false;
}

void TViewRest::Run() {
  std::unique_lock Lock(FLock);
  for (;;) {
    FChanged.wait(Lock, [&] { return FStopping || FRequested; });
    if (FStopping) return;
    FRequested = false;
    IQuadRender* Render = FRender;
    Lock.unlock();
    Render->Rest(FWakeFd);
    uint64_t Wakes = 0;
    [[maybe_unused]] const ssize_t Read = read(FWakeFd, &Wakes, sizeof Wakes);
    Lock.lock();
    if (FStopping) return;
    FTimer->SetState(true);
  }
}
