// The frame clock keeping time: a minute of replay drawn by the real render host with the real
// engine and pictures (offscreen), while every tick's start is noted. A tick is due one interval
// after the one before, on a fixed grid; when the clock falls a whole interval behind, its grid
// starts again from that tick, as the timer does. Goal: at least 99% of ticks within 2 ms of
// their due time. The load average is printed beside: on a busy machine the scheduler's delays
// show here.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "bench/support/uLoadAverage.h"
#include "display/uGraphicManager.h"
#include "display/uGraphics.h"
#include "maps/uStandardMap.h"
#include "model/uWarField.h"
#include "rules/uUnitManager.h"

namespace {

using TClock = std::chrono::steady_clock;

constexpr auto Interval = std::chrono::milliseconds(16);
constexpr int32_t Turns = 32;  // each two moves, a shot and its miss: 2 s of replay

std::vector<TClock::time_point> TickTimes;

void NotedTick(double* DeltaTime, uint32_t Id) {
  TickTimes.push_back(TClock::now());
  TGameGraphics::FrameCallback(DeltaTime, Id);
}

// A tank of team 1 that steps right and back and fires at an empty cell, turn after turn.
void RecordLongMatch(TUnitManager& Manager) {
  Manager.AddUnit(utTank, TPoint{0, 0}, 1);
  Manager.AddUnit(utSoldier, TPoint{7, 7}, 2);
  IInternalWarUnit* Tank = Manager.GetUnitsList().Item(0);
  for (int32_t Turn = 0; Turn < Turns; ++Turn) {
    Manager.SetTeamTurn(1);
    Tank->Move(dRight);
    Tank->Move(dLeft);
    Tank->Shoot(0, 6);
  }
}

}  // namespace

int main() {
  if (chdir(ARENA_BIN_DIR) != 0) return 1;
  auto* Field = new TWarField(8, 8);
  LayStandardMap(*Field);
  auto* Manager = new TUnitManager(Field);
  RecordLongMatch(*Manager);
  TGraphicManager Replay(Field, &Manager->ActionsList());
  TGameGraphics::SetEngineLibraryPath(ARENA_ENGINE_PATH);
  TGameGraphics::Initialize(0, 640, 640, &Replay);
  if (!FrameTimer) {
    std::fprintf(stderr, "frame_clock: the engine does not load\n");
    return 1;
  }
  TickTimes.reserve(5000);
  FrameTimer->SetCallBack(&NotedTick);
  const TClock::time_point Start = TClock::now();
  TGameGraphics::StartTimer();
  std::this_thread::sleep_for(std::chrono::seconds(60));
  TGameGraphics::Finalize();

  std::vector<double> Lateness;  // milliseconds
  TClock::time_point Due = Start + Interval;
  for (const TClock::time_point Tick : TickTimes) {
    Lateness.push_back(std::chrono::duration<double, std::milli>(Tick - Due).count());
    // As the timer does: the next tick is due one interval on, or at once when that is past.
    Due = std::max(Due + Interval, Tick);
  }
  const size_t OnTime = static_cast<size_t>(std::count_if(
      Lateness.begin(), Lateness.end(), [](double Late) { return std::fabs(Late) <= 2.0; }));
  std::vector<double> Sorted = Lateness;
  std::sort(Sorted.begin(), Sorted.end());
  const auto At = [&](double Share) {
    return Sorted.empty() ? 0.0 : Sorted[static_cast<size_t>(Share * double(Sorted.size() - 1))];
  };
  std::printf("frame_clock: 60 s of replay at 16 ms a tick, offscreen (%zu ticks, %d records)\n",
              Lateness.size(), Manager->ActionsList().Count());
  std::printf("within 2 ms of due  %6.2f%%   (goal: at least 99%%)\n",
              Lateness.empty() ? 0.0 : 100.0 * double(OnTime) / double(Lateness.size()));
  std::printf("lateness ms         median %.3f, 99th %.3f, worst %.3f\n", At(0.5), At(0.99),
              Sorted.empty() ? 0.0 : Sorted.back());
  std::printf("load average %s on %u cores\n", LoadAverage().c_str(),
              std::thread::hardware_concurrency());
  return 0;
}
