#include "engine/QuadDevice.h"

#include "engine/QuadFont.h"
#include "engine/QuadGuard.h"
#include "engine/QuadTexture.h"
#include "engine/QuadTimer.h"

namespace {

// Stores a new counted reference to Object in *Obj. An *Obj that is not empty, against the
// contract, is overwritten without being released: it may be anything.
template <class TInterface, class TObject>
void Hand(TInterface** Obj, TObject* Object) {
  Object->AddRef();
  *Obj = Object;
}

}  // namespace

void TQuadDevice::CreateRender(IQuadRender** Obj) {
  if (!Obj) return;
  Guarded([&] {
    TRef<TQuadRender> Render = TRef<TQuadRender>::Retain(new TQuadRender());
    {
      std::lock_guard Lock(FLock);
      FRender = Render;
    }
    Hand(Obj, Render.Get());
  });
}

void TQuadDevice::CreateTexture(IQuadTexture** Obj) {
  if (!Obj) return;
  Guarded([&] { Hand(Obj, new TQuadTexture(TRef<TQuadDevice>::Retain(this))); });
}

void TQuadDevice::CreateFont(IQuadFont** Obj) {
  if (!Obj) return;
  Guarded([&] { Hand(Obj, new TQuadFont(TRef<TQuadDevice>::Retain(this))); });
}

void TQuadDevice::CreateTimer(IQuadTimer** Obj) {
  if (!Obj) return;
  Guarded([&] { Hand(Obj, new TQuadTimer()); });
}

TRef<TQuadRender> TQuadDevice::CurrentRender() {
  std::lock_guard Lock(FLock);
  return FRender;
}

// The one export of the library.
extern "C" __attribute__((visibility("default"))) void CreateQuadDevice(IQuadDevice** Device) {
  if (!Device) return;
  Guarded([&] { Hand(Device, new TQuadDevice()); });
}
