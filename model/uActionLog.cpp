/*
 * Keeps an append-only record list behind a lock.
 */
#include "model/uActionLog.h"

#include <cassert>

void TActionList::Add(const TAction& Action) {
  {
    std::lock_guard Guard(FLock);
    FActions.push_back(Action);
  }
  // Read once into a local, so a change to null cannot fall between test and call.
  if (void (*Listener)() = FListener) Listener();
}

int32_t TActionList::Count() const {
  std::lock_guard Guard(FLock);
  return static_cast<int32_t>(FActions.size());
}

TAction TActionList::Item(int32_t Index) const {
  std::lock_guard Guard(FLock);
  assert(Index >= 0 && static_cast<size_t>(Index) < FActions.size());
  return FActions[Index];
}
