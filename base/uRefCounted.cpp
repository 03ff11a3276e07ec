#include "base/uRefCounted.h"

#include <mutex>
#include <vector>

namespace {

// Never destroyed: the pinned objects must outlive every static destructor.
std::vector<const void*>& PinnedObjects() {
  static auto* Objects = new std::vector<const void*>;
  return *Objects;
}

std::mutex& PinLock() {
  static auto* Lock = new std::mutex;
  return *Lock;
}

}  // namespace

void KeepReachable(const void* Object) {
  std::lock_guard Guard(PinLock());
  PinnedObjects().push_back(Object);
}
