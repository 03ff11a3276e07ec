#include "model/uRefCounted.h"

#include <mutex>
#include <vector>

namespace {

// Never destroyed: the pinned objects must outlive every static destructor.
std::vector<IInterface*>& PinnedObjects() {
  static auto* Objects = new std::vector<IInterface*>;
  return *Objects;
}

std::mutex& PinLock() {
  static auto* Lock = new std::mutex;
  return *Lock;
}

}  // namespace

void KeepReachable(IInterface* Object) {
  std::lock_guard Guard(PinLock());
  PinnedObjects().push_back(Object);
}
