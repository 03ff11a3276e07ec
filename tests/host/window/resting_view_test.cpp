// The view at rest, in the arena's own window under a real X server: once the replay has nothing
// left to play, the frame clock stops and nothing is drawn or presented; a window laid over the
// view and taken away again leaves the last frame on the screen at once; a new record wakes the
// view, and the first tick after it draws it.
#include <QTest>
#include <chrono>
#include <functional>

#include "display/uGraphicManager.h"
#include "display/uGraphics.h"
#include "rules/uUnitManager.h"
#include "tests/engine/XcbScreen.h"
#include "tests/host/window/uWindowFixture.h"

namespace {

class RestingViewTest : public TWindowTest {
 protected:
  // Runs the event loop until Condition holds, for at most Seconds; answers whether it held.
  static bool WaitFor(const std::function<bool()>& Condition, double Seconds) {
    const auto End = std::chrono::steady_clock::now() + std::chrono::duration<double>(Seconds);
    while (!Condition()) {
      if (std::chrono::steady_clock::now() > End) return false;
      QTest::qWait(5);
    }
    return true;
  }

  // Waits until a frame has been drawn and the clock has then stood still for 100 ms.
  static void WaitForRest() {
    ASSERT_TRUE(WaitFor(
        [] {
          const uint64_t Ticks = TGameGraphics::Ticks();
          QTest::qWait(100);
          return TGameGraphics::DrawnFrames() > 0 && TGameGraphics::Ticks() == Ticks;
        },
        10))
        << "the view comes to rest once the log is played";
  }

  // The last frame without its alpha, as the screen shows it.
  static std::vector<uint32_t> ShownFrame() {
    std::vector<uint32_t> Pixels(640 * 640);
    if (!EngineRenderer->CopyLastFrame(Pixels.data(), int32_t(Pixels.size()))) return {};
    for (uint32_t& Pixel : Pixels)
      Pixel &= 0x00FFFFFF;
    return Pixels;
  }

  static size_t Differences(const std::vector<uint32_t>& A, const std::vector<uint32_t>& B) {
    if (A.size() != B.size()) return std::max(A.size(), B.size());
    size_t Count = 0;
    for (size_t I = 0; I < A.size(); ++I)
      Count += A[I] != B[I];
    return Count;
  }
};

TEST_F(RestingViewTest, RestsAndShowsTheLastFrameAgainWhenUncovered) {
  WaitForRest();
  const uint64_t Ticks = TGameGraphics::Ticks();
  const uint64_t Drawn = TGameGraphics::DrawnFrames();
  const uint64_t Presented = EngineRenderer->PresentedFrames();
  ASSERT_GT(Presented, 0u) << "the view presents into its window";
  QTest::qWait(200);
  EXPECT_EQ(TGameGraphics::Ticks(), Ticks) << "the clock stands still at rest";
  EXPECT_EQ(TGameGraphics::DrawnFrames(), Drawn) << "a resting view draws nothing";
  EXPECT_EQ(EngineRenderer->PresentedFrames(), Presented) << "a resting view presents nothing";

  engine_test::TXcbScreen Screen;
  ASSERT_TRUE(Screen.Connected());
  const auto View = static_cast<xcb_window_t>(Form1->Panel1->winId());
  const QPoint Corner = Form1->Panel1->mapToGlobal(QPoint(0, 0));
  const xcb_window_t Cover =
      Screen.MakeWindow(int16_t(Corner.x() + 100), int16_t(Corner.y() + 100), 300, 300);
  QTest::qWait(50);
  Screen.DestroyWindow(Cover);
  EXPECT_TRUE(WaitFor([&] { return EngineRenderer->PresentedFrames() > Presented; }, 1))
      << "the uncovered view gets its last frame again";
  EXPECT_EQ(TGameGraphics::DrawnFrames(), Drawn) << "without drawing a new one";
  EXPECT_EQ(Differences(Screen.GrabWindowArea(View, 640, 640), ShownFrame()), 0u)
      << "the screen shows the last frame where the cover lay";
}

TEST_F(RestingViewTest, ARecordWakesTheViewWithinOneTick) {
  WaitForRest();
  const uint64_t Drawn = TGameGraphics::DrawnFrames();
  ASSERT_TRUE(UnitManager->AddUnit(utTank, TPoint{0, 0}, 1)) << "the arrival is logged";
  const uint64_t TickAtRecord = TGameGraphics::Ticks();
  ASSERT_TRUE(WaitFor([&] { return TGameGraphics::DrawnFrames() > Drawn; }, 2));
  EXPECT_EQ(TGameGraphics::LastDrawingTick(), TickAtRecord + 1)
      << "the first tick after the record draws it";
  WaitForRest();
  EXPECT_EQ(GraphicManager->DrawObjects().size(), 1u) << "the arrival was played";
}

}  // namespace
