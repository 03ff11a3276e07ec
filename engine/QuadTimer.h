// The timer: a clock on a thread of its own that calls its callback at a fixed interval.
#pragma once

#include <memory>
#include <thread>

#include "engine/QuadEngine.h"
#include "engine/QuadObject.h"

class TQuadTimer final : public TQuadObject<IQuadTimer> {
 public:
  TQuadTimer();

  // IQuadTimer. The interval starts at 16 milliseconds; 0 counts as 1. The first tick after
  // SetState(true) comes one interval later and reports the seconds since then. SetState(false)
  // called from the callback itself does not wait (the tick under way is its caller).
  void SetCallBack(TTimerProcedure Proc) override;
  void SetInterval(uint16_t Interval) override;
  void SetState(bool IsEnabled) override;

  struct TState;

 private:
  // Stops the thread and joins it; when the last reference goes inside the callback, the thread
  // is let go instead and ends on its own once the callback returns.
  ~TQuadTimer() override;

  // Shared with the thread, so that a thread let go never touches a destroyed object.
  std::shared_ptr<TState> FState;
  std::thread FThread;
};
