// gated: does nothing, as idle does, but its first turn waits until the file that the
// environment's ARENA_GATE names exists (a minute at most), so that a test sees a match under
// way for as long as it needs, however fast or slow the machine. Played in arena-run's process.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "plugin_api/uInterface.h"

namespace {

void WaitAtTheGate() {
  static bool Passed = false;
  const char* Gate = std::getenv("ARENA_GATE");
  const auto Deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!Passed && Gate && !std::filesystem::exists(Gate) &&
         std::chrono::steady_clock::now() < Deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  Passed = true;
}

}  // namespace

extern "C" {

int32_t GetReleaseVersion() {
  return ReleaseVersion;
}

void PlaceUnits(int32_t, const IWarUnitList*, IWarField*) {}

bool Proceed2(const IWarUnitList*, const IEnemyUnitList*, IWarField*) {
  WaitAtTheGate();
  return true;
}
}
