// The render host's timer thread replays a match while the match is being played and logged on
// another thread, as in the program, where the window thread plays and the frame clock draws.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "display/uGraphicManager.h"
#include "display/uGraphics.h"
#include "maps/uStandardMap.h"
#include "tests/display/uRecordedMatch.h"

namespace {

TEST(ReplayThreadTest, TimerThreadReplaysOffscreenWhileTheMatchIsPlayed) {
  ASSERT_EQ(chdir(ARENA_BIN_DIR), 0);
  auto* Field = new TWarField(8, 8);
  LayStandardMap(*Field);
  auto* Manager = new TUnitManager(Field);
  TGraphicManager Replay(Field, &Manager->ActionsList());
  TGameGraphics::SetEngineLibraryPath(ARENA_ENGINE_PATH);
  TGameGraphics::Initialize(0, 640, 640, &Replay);
  ASSERT_TRUE(FrameTimer);
  TGameGraphics::StartTimer();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const TMatchResult Result = PlayRecordedMatch(*Manager);
  // A frame advances the replay by the time since the last one, so 600 ms and a few frames drawn
  // after the match replay its first records however late the clock's thread is scheduled; the
  // deadline only ends a clock that never ticks.
  const uint64_t DrawnAtEnd = TGameGraphics::DrawnFrames();
  const auto Now = std::chrono::steady_clock::now();
  const auto Enough = Now + std::chrono::milliseconds(600),
             Deadline = Now + std::chrono::seconds(60);
  while ((std::chrono::steady_clock::now() < Enough ||
          TGameGraphics::DrawnFrames() < DrawnAtEnd + 3) &&
         std::chrono::steady_clock::now() < Deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  TGameGraphics::Finalize();
  EXPECT_EQ(Result.Outcome, TMatchOutcome::Finished);
  EXPECT_GT(Replay.FrameCounter(), 0) << "the replay ran beside the match";
}

}  // namespace
