// The presenter of a build that has no X server to present to (the web page's): it never opens,
// so the renderer always stays offscreen and its frames are read back with CopyLastFrame.
#include "engine/QuadPresenter.h"

std::unique_ptr<TPresenter> TPresenter::Open(uintptr_t, int32_t, int32_t) {
  return nullptr;
}

TPresenter::~TPresenter() = default;

bool TPresenter::Present(const uint32_t*, const std::vector<TRect>&) {
  return false;
}

bool TPresenter::PresentIfExposed(const uint32_t*) {
  return false;
}

int TPresenter::EventDescriptor() const {
  return -1;
}
