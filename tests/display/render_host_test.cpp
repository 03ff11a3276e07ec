// The render host: opening the engine offscreen, the frame clock, the shut-down, and running on
// without a view when the engine cannot be had.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

#include "display/uGraphicManager.h"
#include "display/uGraphics.h"
#include "display/uResources.h"
#include "maps/uStandardMap.h"
#include "model/uTerrains.h"
#include "model/uUnitKinds.h"
#include "model/uWarField.h"

namespace {

using std::chrono::milliseconds;

// The picture of every ground and every kind of unit, and the flash.
std::vector<TRef<IQuadTexture>*> AllTextures() {
  // The list points at the global texture holders themselves, so the same call can show them
  // filled after Initialize and empty after Finalize.
  std::vector<TRef<IQuadTexture>*> All = {&BangTexture};
  for (const TTerrainKind& Kind : TerrainKinds)
    if (Kind.Terrain != tError) All.push_back(&TerrainTexture(Kind.Terrain));
  for (const TUnitKind& Kind : ArmyKinds)
    All.push_back(&UnitTexture(Kind.Type));
  return All;
}

class RenderHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failed ASSERT ends SetUp and skips the test body. Replay is then still null, which
    // TearDown may delete.
    ASSERT_EQ(chdir(ARENA_BIN_DIR), 0);
    Field = new TWarField(8, 8);
    LayStandardMap(*Field);
    Replay = new TGraphicManager(Field, &Log);
  }
  void TearDown() override { delete Replay; }

  TWarField* Field = nullptr;
  // Replay is given the address of this log. TearDown deletes Replay before the fixture's members
  // are destroyed, so the log outlives it.
  TActionList Log;
  TGraphicManager* Replay = nullptr;
};

TEST_F(RenderHostTest, OpensOffscreenTicksAndShutsDownInOrder) {
  TGameGraphics::SetEngineLibraryPath(ARENA_ENGINE_PATH);
  TGameGraphics::Initialize(0, 640, 640, Replay);
  ASSERT_TRUE(EngineDevice && EngineRenderer && FrameTimer && GameFont);
  for (TRef<IQuadTexture>* Texture : AllTextures())
    EXPECT_TRUE(*Texture);
  // The view is 8 cells of 80 pixels each way, with one entry per pixel, row by row.
  std::vector<uint32_t> Pixels(640 * 640);
  EXPECT_FALSE(EngineRenderer->CopyLastFrame(Pixels.data(), int32_t(Pixels.size())))
      << "the timer is left stopped: no frame yet";
  TGameGraphics::StartTimer();
  // Frames are drawn by the timer while this thread sleeps; without the wait there might be none
  // to copy.
  std::this_thread::sleep_for(milliseconds(200));
  ASSERT_TRUE(EngineRenderer->CopyLastFrame(Pixels.data(), int32_t(Pixels.size())));
  // Index 40 * 640 + 40 is pixel (40, 40), the middle of cell (0, 0).
  EXPECT_NE(Pixels[40 * 640 + 40], 0u) << "a tick before the first record still draws the field";
  // The first index is pixel (280, 240): row 3 * 80 = 240 and column 3 * 80 + 40 = 280, on the top
  // edge of cell (3, 3).
  EXPECT_NE(Pixels[3 * 80 * 640 + 3 * 80 + 40], Pixels[40 * 640 + 40]) << "forest is not field";
  TGameGraphics::Finalize();
  EXPECT_FALSE(FrameTimer || EngineRenderer || EngineDevice || GameFont);
  for (TRef<IQuadTexture>* Texture : AllTextures())
    EXPECT_FALSE(*Texture);
}

TEST_F(RenderHostTest, RunsOnWithoutAViewWhenTheEngineCannotBeHad) {
  // One path names no file, the other a player library that provides no engine.
  const char* Libraries[] = {"/nonexistent/libqei.so", ARENA_PLAYERS_DIR "/idle.dll"};
  for (const char* Library : Libraries) {
    TGameGraphics::SetEngineLibraryPath(Library);
    TGameGraphics::Initialize(0, 640, 640, Replay);
    EXPECT_FALSE(EngineDevice) << Library;
    TGameGraphics::StartTimer();
    double Seconds = 0.016;
    // The frame callback and Draw are called by hand, as no engine is there to drive them; the
    // test passes if they return without one.
    TGameGraphics::FrameCallback(&Seconds, 0);
    Replay->Draw(Seconds);
    TGameGraphics::Finalize();
  }
}

}  // namespace
