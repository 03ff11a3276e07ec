/*
 * Opens the engine once for a suite of tests and gives each test a new field, manager and
 * replayer. Drawing goes through Frame, which the two catching-up loops repeat while they watch
 * the replayer's record counter. The pixels are then read back from the last finished frame, so at
 * least one frame has to be drawn first.
 */
#include "tests/display/uDisplayFixture.h"

#include <unistd.h>

#include <atomic>
#include <filesystem>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "maps/uStandardMap.h"

TRef<IQuadTexture> MakeSolidTexture(int32_t FrameSize, const std::vector<uint32_t>& FrameColors) {
  // The process id keeps parallel test programs apart, and the serial number keeps the pictures of
  // one program apart.
  static std::atomic<int> Serial{0};
  const int32_t Width = FrameSize * int32_t(FrameColors.size());
  std::vector<uint8_t> Rgba(size_t(Width) * size_t(FrameSize) * 4);
  for (int32_t Y = 0; Y < FrameSize; ++Y)
    for (int32_t X = 0; X < Width; ++X) {
      // The frames lie side by side: with a FrameSize of 24, column 50 belongs to frame 2.
      const uint32_t Color = FrameColors[size_t(X / FrameSize)];
      uint8_t* P = &Rgba[(size_t(Y) * size_t(Width) + size_t(X)) * 4];
      P[0] = uint8_t(Color >> 16), P[1] = uint8_t(Color >> 8), P[2] = uint8_t(Color);
      P[3] = uint8_t(Color >> 24);
    }
  const std::string Path =
      (std::filesystem::temp_directory_path() /
       ("arena-solid-" + std::to_string(getpid()) + "-" + std::to_string(Serial++) + ".png"))
          .string();
  stbi_write_png(Path.c_str(), Width, FrameSize, 4, Rgba.data(), Width * 4);
  TRef<IQuadTexture> Texture;
  EngineDevice->CreateTexture(Texture.Receive());
  Texture->LoadFromFile(0, Path.c_str(), FrameSize, FrameSize, -1);
  std::filesystem::remove(Path);
  return Texture;
}

void TDisplayTest::SetUpTestSuite() {
  // The pictures are found from the current folder, as the program finds them.
  ASSERT_EQ(chdir(ARENA_BIN_DIR), 0);
  TGameGraphics::SetEngineLibraryPath(ARENA_ENGINE_PATH);
  // No replay is handed over, as the tests draw their frames themselves.
  TGameGraphics::Initialize(0, 640, 640, nullptr);
  ASSERT_TRUE(EngineRenderer) << "the engine opens offscreen";
}

void TDisplayTest::TearDownTestSuite() {
  TGameGraphics::Finalize();
}

void TDisplayTest::SetUp() {
  Field = new TWarField(8, 8);
  LayStandardMap(*Field);
  Manager = new TUnitManager(Field);
  // This comes last, as the replayer is built on the field and the manager's log.
  PlayLog(&Manager->ActionsList());
}

void TDisplayTest::PlayLog(const TActionList* Log) {
  Replayer = std::make_unique<TGraphicManager>(Field, Log);
}

void TDisplayTest::Frame(double dt) {
  EngineRenderer->BeginRender();
  EngineRenderer->Clear(0);
  Replay().Draw(dt);
  EngineRenderer->EndRender();
}

void TDisplayTest::FinishRecord(double dt) {
  const int32_t Record = Replay().FrameCounter();
  // The guard ends a record that never finishes, or an idle replay, whose counter stands still.
  for (int Guard = 0; Replay().FrameCounter() == Record && Guard < 10000; ++Guard)
    Frame(dt);
}

void TDisplayTest::CatchUp(double dt) {
  for (int Guard = 0; Replay().FrameCounter() < Replay().ActionsList().Count() && Guard < 1000000;
       ++Guard)
    Frame(dt);
}

std::vector<uint32_t> TDisplayTest::Pixels() const {
  std::vector<uint32_t> Result(640 * 640);
  EXPECT_TRUE(EngineRenderer->CopyLastFrame(Result.data(), int32_t(Result.size())));
  return Result;
}
