#include "engine/QuadTimer.h"

#include <sys/prctl.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "engine/QuadGuard.h"

using TClock = std::chrono::steady_clock;

struct TQuadTimer::TState {
  std::mutex Lock;  // guards everything below
  std::condition_variable Changed;
  TTimerProcedure Proc = nullptr;
  TClock::duration Interval = std::chrono::milliseconds(16);
  bool Enabled = false;
  bool Stopping = false;
  bool InTick = false;
  TClock::time_point Previous;  // the last tick, or the moment ticking was enabled
  TClock::time_point Deadline;  // of the next tick
  std::thread::id Thread;       // the ticking thread, once it runs
};

namespace {

using TState = TQuadTimer::TState;

void Run(const std::shared_ptr<TState>& State) {
  // The kernel may let a sleeper wake up to 50 us late by default, to batch wake-ups; a clock
  // that keeps time asks for its deadline as it is. (The web page's build has no threads, and
  // its animation frames are its clock: no timer of it ever starts.)
#ifndef __EMSCRIPTEN__
  prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
#endif
  std::unique_lock Lock(State->Lock);
  while (!State->Stopping) {
    if (!State->Enabled) {
      State->Changed.wait(Lock, [&] { return State->Stopping || State->Enabled; });
      continue;
    }
    // A change (interval, state, stop) wakes the wait early: then look again.
    State->Changed.wait_until(Lock, State->Deadline);
    if (State->Stopping || !State->Enabled) continue;
    const TClock::time_point Now = TClock::now();
    if (Now < State->Deadline) continue;
    double Seconds = std::chrono::duration<double>(Now - State->Previous).count();
    State->Previous = Now;
    // The next tick keeps to the grid of intervals, unless the callback fell a whole interval
    // behind: then it comes at once rather than in a burst of catching up.
    State->Deadline += State->Interval;
    if (State->Deadline < Now) State->Deadline = Now;
    const TTimerProcedure Proc = State->Proc;
    State->InTick = true;
    Lock.unlock();
    if (Proc) Guarded([&] { Proc(&Seconds, 0); });
    Lock.lock();
    State->InTick = false;
    State->Changed.notify_all();
  }
}

}  // namespace

TQuadTimer::TQuadTimer() : FState(std::make_shared<TState>()) {}

TQuadTimer::~TQuadTimer() {
  Guarded([&] {
    {
      std::lock_guard Lock(FState->Lock);
      FState->Stopping = true;
      FState->Enabled = false;
      FState->Changed.notify_all();
    }
    if (!FThread.joinable()) return;
    if (FThread.get_id() == std::this_thread::get_id())
      FThread.detach();
    else
      FThread.join();
  });
  // A thread that could be neither joined nor let go would end the process when destroyed.
  if (FThread.joinable()) FThread.detach();
}

void TQuadTimer::SetCallBack(TTimerProcedure Proc) {
  Guarded([&] {
    std::lock_guard Lock(FState->Lock);
    FState->Proc = Proc;
  });
}

void TQuadTimer::SetInterval(uint16_t Interval) {
  Guarded([&] {
    std::lock_guard Lock(FState->Lock);
    FState->Interval = std::chrono::milliseconds(Interval == 0 ? 1 : Interval);
    FState->Deadline = FState->Previous + FState->Interval;
    FState->Changed.notify_all();
  });
}

void TQuadTimer::SetState(bool IsEnabled) {
  Guarded([&] {
    std::unique_lock Lock(FState->Lock);
    if (IsEnabled) {
      if (FState->Enabled) return;
      if (!FThread.joinable()) {
        // The thread's id is recorded before it can tick (it waits for the lock we hold), so
        // that SetState(false) from the callback always recognises its own thread.
        FThread = std::thread(Run, FState);
        FState->Thread = FThread.get_id();
      }
      FState->Enabled = true;
      FState->Previous = TClock::now();
      FState->Deadline = FState->Previous + FState->Interval;
      FState->Changed.notify_all();
      return;
    }
    FState->Enabled = false;
    FState->Changed.notify_all();
    if (std::this_thread::get_id() == FState->Thread) return;
    FState->Changed.wait(Lock, [&] { return !FState->InTick; });
  });
}
