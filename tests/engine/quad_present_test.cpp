// Presentation into plain X11 windows made by the test itself: frames from the renderer reach the
// screen, through MIT-SHM and through plain requests in strips, from a timer thread too, and a
// window that goes away ends presentation quietly. Skipped where no X display is set.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "tests/engine/EngineTestKit.h"
#include "tests/engine/XcbScreen.h"

using namespace engine_test;
using namespace std::chrono_literals;

namespace {

// A picture whose pixels differ, in opaque colours.
uint32_t PatternPixel(int32_t X, int32_t Y, uint32_t Seed) {
  return 0xFF000000 | (((static_cast<uint32_t>(X) * 7 + Seed) & 0xFF) << 16) |
         (((static_cast<uint32_t>(Y) * 5 + Seed * 3) & 0xFF) << 8) |
         ((static_cast<uint32_t>(X ^ Y) + Seed) & 0xFF);
}

// Draws the test pattern with Seed into Render through a texture, Width by Height.
class TPatternPainter {
 public:
  TPatternPainter(IQuadDevice* Device, int32_t Width, int32_t Height, uint32_t Seed) {
    TPicture Picture(Width, Height);
    for (int32_t Y = 0; Y < Height; ++Y)
      for (int32_t X = 0; X < Width; ++X)
        Picture.At(X, Y) = PatternPixel(X, Y, Seed);
    const std::string Path = FDir.File("pattern.png");
    WritePng(Path, Picture);
    FTexture = MakeTexture(Device);
    FTexture->LoadFromFile(0, Path.c_str(), 0, 0, -1);
  }

  void Paint(IQuadRender* Render) {
    Begin(Render);
    Render->EndRender();
  }

  // The beginning of a frame: cleared, then the pattern at the corner.
  void Begin(IQuadRender* Render) {
    Render->BeginRender();
    Render->Clear(0);
    DrawAt(0, 0);
  }

  // The pattern at (X, Y) over what the frame holds.
  void DrawAt(int32_t X, int32_t Y) { FTexture->Draw(X, Y, 0xFFFFFFFF); }

 private:
  TTempDir FDir;
  TRef<IQuadTexture> FTexture;
};

// The last frame without its alpha, as the screen shows it.
std::vector<uint32_t> ShownFrame(IQuadRender* Render, int32_t Width, int32_t Height) {
  std::vector<uint32_t> Pixels = LastFrame(Render, Width, Height);
  for (uint32_t& Pixel : Pixels)
    Pixel &= 0x00FFFFFF;
  return Pixels;
}

size_t Differences(const std::vector<uint32_t>& A, const std::vector<uint32_t>& B) {
  if (A.size() != B.size()) return std::max(A.size(), B.size());
  size_t Count = 0;
  for (size_t I = 0; I < A.size(); ++I)
    Count += A[I] != B[I];
  return Count;
}

class QuadPresentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* Display = std::getenv("DISPLAY");
    if (!Display || !*Display) GTEST_SKIP() << "no X display: DISPLAY is not set";
    Screen = std::make_unique<TXcbScreen>();
    ASSERT_TRUE(Screen->Connected()) << "DISPLAY is set, so the display opens";
    ASSERT_EQ(Screen->RootDepth(), 24) << "the test display has depth 24 (xvfb -screen 0 WxHx24)";
    unsetenv("QEI_NO_SHM");
    Device = LoadDevice();
    ASSERT_TRUE(Device);
  }

  void TearDown() override { unsetenv("QEI_NO_SHM"); }

  // Presents one pattern frame of Width by Height into a new window and compares the screen.
  void ExpectFrameOnScreen(uint16_t Width, uint16_t Height, uint32_t Seed) {
    const xcb_window_t Window = Screen->MakeWindow(10, 20, Width, Height);
    TRef<IQuadRender> Render;
    Device->CreateRender(Render.Receive());
    Render->Initialize(Window, Width, Height, false, true);
    TPatternPainter Painter(Device.Get(), Width, Height, Seed);
    Painter.Paint(Render.Get());
    const std::vector<uint32_t> Expected = ShownFrame(Render.Get(), Width, Height);
    ASSERT_EQ(Expected.size(), size_t{Width} * Height);
    EXPECT_EQ(Differences(Screen->GrabWindowArea(Window, Width, Height), Expected), 0u)
        << "the screen shows the finished frame in the window's area";
    Render.Reset();
    Screen->DestroyWindow(Window);
  }

  std::unique_ptr<TXcbScreen> Screen;
  TRef<IQuadDevice> Device;
};

TEST_F(QuadPresentTest, FrameReachesTheScreen) {
  ExpectFrameOnScreen(200, 150, 1);
}

TEST_F(QuadPresentTest, FrameReachesTheScreenWithoutSharedMemoryInStrips) {
  setenv("QEI_NO_SHM", "1", 1);
  // 640 by 640 takes seven requests of at most 256 KiB.
  ExpectFrameOnScreen(640, 640, 2);
}

// Frames after the first present only the tiles that changed: a small picture moving over the
// pattern leaves the screen equal to the finished frame, through MIT-SHM and through strips
// (where a changed part narrower than the frame goes packed).
TEST_F(QuadPresentTest, ChangedPartsReachTheScreen) {
  for (const bool Shared : {true, false}) {
    SCOPED_TRACE(Shared ? "MIT-SHM" : "strips");
    if (Shared)
      unsetenv("QEI_NO_SHM");
    else
      setenv("QEI_NO_SHM", "1", 1);
    const xcb_window_t Window = Screen->MakeWindow(5, 5, 300, 200);
    TRef<IQuadRender> Render;
    Device->CreateRender(Render.Receive());
    Render->Initialize(Window, 300, 200, false, true);
    TPatternPainter Background(Device.Get(), 300, 200, 7);
    TPatternPainter Spot(Device.Get(), 20, 30, 8);
    const uint64_t First = Render->PresentedFrames();
    for (int32_t Step = 0; Step < 6; ++Step) {
      Background.Begin(Render.Get());
      Spot.DrawAt(37 * Step + 3, 11 * Step + 2);
      Render->EndRender();
    }
    EXPECT_EQ(Render->PresentedFrames(), First + 6) << "each frame changed, each was presented";
    EXPECT_EQ(
        Differences(Screen->GrabWindowArea(Window, 300, 200), ShownFrame(Render.Get(), 300, 200)),
        0u)
        << "the screen shows the finished frame";
    Render.Reset();
    Screen->DestroyWindow(Window);
  }
}

TEST_F(QuadPresentTest, WindowSmallerOrLargerThanTheFrameIsFine) {
  const xcb_window_t Window = Screen->MakeWindow(0, 0, 100, 80);
  TRef<IQuadRender> Render;
  Device->CreateRender(Render.Receive());
  Render->Initialize(Window, 160, 40, false, true);
  TPatternPainter Painter(Device.Get(), 160, 40, 3);
  Painter.Paint(Render.Get());
  const std::vector<uint32_t> Frame = ShownFrame(Render.Get(), 160, 40);
  const std::vector<uint32_t> Grab = Screen->GrabWindowArea(Window, 100, 40);
  ASSERT_EQ(Grab.size(), size_t{100 * 40});
  size_t Wrong = 0;
  for (int32_t Y = 0; Y < 40; ++Y)
    for (int32_t X = 0; X < 100; ++X)
      Wrong += Grab[Y * 100 + X] != Frame[Y * 160 + X];
  EXPECT_EQ(Wrong, 0u) << "the window shows the part of the frame that fits";
  Render.Reset();
  Screen->DestroyWindow(Window);
}

// The program's shape: the frames are rendered and presented on the engine's timer thread.
IQuadRender* TimerRender = nullptr;
TPatternPainter* TimerPainter = nullptr;
std::atomic<int> TimerFrames{0};

void PresentTick(double*, uint32_t) {
  TimerPainter->Paint(TimerRender);
  ++TimerFrames;
}

TEST_F(QuadPresentTest, FramesFromTheTimerThreadReachTheScreen) {
  const xcb_window_t Window = Screen->MakeWindow(30, 30, 320, 200);
  TRef<IQuadRender> Render;
  Device->CreateRender(Render.Receive());
  Render->Initialize(Window, 320, 200, false, true);
  TPatternPainter Painter(Device.Get(), 320, 200, 4);
  TimerRender = Render.Get();
  TimerPainter = &Painter;
  TimerFrames = 0;
  TRef<IQuadTimer> Timer;
  Device->CreateTimer(Timer.Receive());
  Timer->SetCallBack(PresentTick);
  Timer->SetInterval(16);
  Timer->SetState(true);
  // However slow the machine, a few frames come; the deadline only ends a hung timer.
  const auto Deadline = std::chrono::steady_clock::now() + 60s;
  while (TimerFrames.load() <= 3 && std::chrono::steady_clock::now() < Deadline)
    std::this_thread::sleep_for(10ms);
  Timer->SetState(false);
  EXPECT_GT(TimerFrames.load(), 3);
  EXPECT_EQ(
      Differences(Screen->GrabWindowArea(Window, 320, 200), ShownFrame(Render.Get(), 320, 200)), 0u)
      << "the frames of the timer thread are on the screen";
  Timer.Reset();
  Render.Reset();
  Screen->DestroyWindow(Window);
}

TEST_F(QuadPresentTest, AWindowThatGoesAwayEndsPresentationQuietly) {
  const xcb_window_t Window = Screen->MakeWindow(0, 0, 64, 64);
  TRef<IQuadRender> Render;
  Device->CreateRender(Render.Receive());
  Render->Initialize(Window, 64, 64, false, true);
  TPatternPainter Painter(Device.Get(), 64, 64, 5);
  Painter.Paint(Render.Get());
  Screen->DestroyWindow(Window);
  for (int I = 0; I < 5; ++I)
    Painter.Paint(Render.Get());
  EXPECT_EQ(LastFrame(Render.Get(), 64, 64).size(), 64u * 64u)
      << "frames are still rendered and kept";
}

TEST_F(QuadPresentTest, HandlesThatAreNoWindowStayOffscreen) {
  // 0 is offscreen by contract; the others are no window of this display.
  for (uintptr_t Handle : {uintptr_t{0}, uintptr_t{0x7FFFFFF}, uintptr_t{1}, ~uintptr_t{0}}) {
    TRef<IQuadRender> Render;
    Device->CreateRender(Render.Receive());
    Render->Initialize(Handle, 32, 32, false, true);
    TPatternPainter Painter(Device.Get(), 32, 32, 6);
    Painter.Paint(Render.Get());
    Painter.Paint(Render.Get());
    EXPECT_EQ(LastFrame(Render.Get(), 32, 32).size(), 32u * 32u)
        << "handle " << Handle << ": frames are rendered and kept";
  }
}

}  // namespace
