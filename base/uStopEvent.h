// Tells a thread that waits in poll to stop: the thread polls Descriptor() beside its own
// descriptors and ends once it is readable. Where no event can be had, Descriptor() is -1, which
// poll passes over, and the thread ends as it would without one.
#pragma once

class TStopEvent {
 public:
  TStopEvent();
  ~TStopEvent();
  TStopEvent(const TStopEvent&) = delete;
  TStopEvent& operator=(const TStopEvent&) = delete;

  int Descriptor() const { return FDescriptor; }
  void Fire();

 private:
  int FDescriptor;
};
