// The action log: the records through which the rules tell whoever watches (the live view, a
// replay file) what has happened. The unit manager owns one and is its only producer. The match
// thread appends while the display's timer thread reads, so every append, every count and every
// copy holds the log's lock for that one operation only.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "model/uInterfaces.h"

class TActionList {
 public:
  // Appends a copy of Action at the end. Records are never changed, moved or removed.
  void Add(const TAction& Action);
  int32_t Count() const;
  // A copy of the record at Index, which must be below Count().
  TAction Item(int32_t Index) const;
  // Names a function called after every append, on the appending thread, outside the lock (null:
  // none). A watcher that sleeps while nothing happens learns this way that a record arrived;
  // watching changes nothing of the log, so a reader may set it.
  void SetAppendListener(void (*Listener)()) const { FListener = Listener; }

 private:
  mutable std::atomic<void (*)()> FListener{nullptr};
  mutable std::mutex FLock;
  std::vector<TAction> FActions;
};
