// Waiting in tests for what another process does in its own time.
#pragma once

#include <chrono>
#include <thread>

// Waits until Holds, looking again every few milliseconds; false when it did not come within a
// bound meant only to end a test that would otherwise hang.
template <class TCondition>
bool Eventually(TCondition Holds) {
  const auto Bound = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (!Holds()) {
    if (std::chrono::steady_clock::now() > Bound) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}
