// The view's sleep while the replay rests. Drawing the same picture sixty times a second costs a
// core's wake-ups for nothing, so at rest the frame clock is stopped and a thread of the view's
// own sleeps in the renderer, which gives the window its last frame again whenever it is
// exposed. A new record wakes it: the clock starts again, and its first tick, one interval
// later, draws the record.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

class IQuadRender;
class IQuadTimer;

class TViewRest {
 public:
  TViewRest();
  ~TViewRest();
  TViewRest(const TViewRest&) = delete;
  TViewRest& operator=(const TViewRest&) = delete;

  // Called by a tick of Timer that found the replay at rest and its picture shown: stops the
  // clock and lets the rest thread sleep in Render until Wake. Both must outlive Stop.
  void Begin(IQuadTimer* Timer, IQuadRender* Render);
  // Any thread, at any time: something new is to be drawn. Cheap; never blocks.
  void Wake();
  // Ends the rest thread without starting the clock again, and refuses to rest until Start:
  // the view is shutting down.
  void Stop();
  // Allows rest again, for a view that starts anew.
  void Start();

 private:
  void Run();

  int FWakeFd;
  std::mutex FLock;  // guards everything below
  std::condition_variable FChanged;
  IQuadTimer* FTimer = nullptr;
  IQuadRender* FRender = nullptr;
  bool FRequested = false;
  bool FStopping = false;
  std::thread FThread;
};
