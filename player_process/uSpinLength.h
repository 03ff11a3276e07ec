// How long one side of the channel spins for one kind of wait before it sleeps, fitted to the
// waits of that kind it has seen, as an adaptive mutex fits its spin. A spin costs the CPU it
// runs on, which on a machine with idle CPUs nobody else wanted; a sleep costs a wake-up, paid
// by both sides. So a wait that outlasted the ceiling, or a spin that gave its CPU up to other
// work, halves the length, down to a sixty-fourth of the ceiling; a wait that the spin caught, or
// that a spin of the full length would have caught, sets it back to the ceiling at once. A side
// whose waits are short thus spins as long as it ever did, and one whose waits were long finds
// out when they are short again.
#pragma once

#include <chrono>

// How a spin ended.
enum class TSpinEnd {
  Caught,   // the message came within the spin
  RanOut,   // the spin's length passed first
  Crowded,  // this side was kept off its CPU by other work, and gave up the spin
};

class TSpinLength {
 public:
  explicit TSpinLength(std::chrono::nanoseconds Ceiling);

  std::chrono::nanoseconds Length() const { return FLength; }
  // Fits the length to a wait that ended as End, the message coming after Waited from the
  // start of the spin (past the spin, when it slept for it).
  void Fit(TSpinEnd End, std::chrono::nanoseconds Waited);

 private:
  std::chrono::nanoseconds FFloor, FCeiling, FLength;
};
