#include "player_process/uSpinLength.h"

#include <algorithm>

TSpinLength::TSpinLength(std::chrono::nanoseconds Ceiling)
    : FFloor(Ceiling / 64), FCeiling(Ceiling), FLength(Ceiling) {}

void TSpinLength::Fit(TSpinEnd End, std::chrono::nanoseconds Waited) {
  // A spin cut short for other work says nothing of the wait, only that spinning takes a CPU
  // that work needs: it halves the length whatever the wait.
  const bool Pays = End == TSpinEnd::Caught || (End == TSpinEnd::RanOut && Waited <= FCeiling);
  FLength = Pays ? FCeiling : std::max(FLength / 2, FFloor);
}
