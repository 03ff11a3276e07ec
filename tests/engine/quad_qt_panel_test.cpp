// The engine bound to a Qt panel, as the program binds it: the panel recipe of PLATFORM.md, a
// frame presented from the engine's timer thread while the thread that made the window sleeps
// (no event processing), and a grab of the screen equal to the frame in the panel's area.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <QWindow>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "tests/engine/EngineTestKit.h"
#include "tests/engine/XcbScreen.h"

using namespace engine_test;
using namespace std::chrono_literals;

namespace {

constexpr int PanelWidth = 320;
constexpr int PanelHeight = 240;

// The battle view's recipe: a native child window that Qt never paints.
class TPanel : public QWidget {
 public:
  explicit TPanel(QWidget* Parent) : QWidget(Parent) {
    setAttribute(Qt::WA_NativeWindow);
    setAttribute(Qt::WA_PaintOnScreen);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedSize(PanelWidth, PanelHeight);
  }
  QPaintEngine* paintEngine() const override { return nullptr; }

 protected:
  void paintEvent(QPaintEvent*) override {}
};

IQuadRender* PanelRender = nullptr;
IQuadTexture* PanelTexture = nullptr;
std::atomic<int> PanelFrames{0};

// Each frame moves the picture one pixel, so that the last frame differs from the first ones.
void PanelTick(double*, uint32_t) {
  const int Frame = PanelFrames.load();
  PanelRender->BeginRender();
  PanelRender->Clear(0xFF203040);
  PanelTexture->Draw(10 + Frame % 50, 20, 0xFFFFFFFF);
  PanelTexture->Draw(150, 100 - Frame % 30, 0xFF00FF80);
  PanelRender->EndRender();
  ++PanelFrames;
}

TEST(QuadQtPanelTest, FramesFromTheTimerThreadReachThePanelWhileTheWindowThreadSleeps) {
  const char* Display = std::getenv("DISPLAY");
  if (!Display || !*Display) GTEST_SKIP() << "no X display: DISPLAY is not set";
  // Presentation happens on the "xcb" platform only; the test is about that one.
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  // Our own connection first: it waits for a server that is starting over, and holding it keeps
  // the server from starting over under Qt's feet.
  TXcbScreen Screen;
  ASSERT_TRUE(Screen.Connected()) << "DISPLAY is set, so the display opens";

  QApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
  int Argc = 1;
  char Name[] = "engine_qt_tests";
  char* Argv[] = {Name, nullptr};
  QApplication Application(Argc, Argv);

  QWidget Window;
  // Window flags are set before any native window exists: changing them later kills the
  // panel's window id.
  Window.setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint);
  Window.setWindowTitle("engine panel test");
  Window.resize(PanelWidth + 40, PanelHeight + 40);
  TPanel* Panel = new TPanel(&Window);
  Panel->move(20, 20);
  Window.show();
  QElapsedTimer Waiting;
  Waiting.start();
  while (!(Panel->windowHandle() && Panel->windowHandle()->isExposed()) && Waiting.elapsed() < 5000)
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  ASSERT_TRUE(Panel->windowHandle() && Panel->windowHandle()->isExposed())
      << "the panel's native window is on the screen";
  // Let Qt finish whatever painting of the main window it has queued.
  Waiting.restart();
  while (Waiting.elapsed() < 200)
    QApplication::processEvents(QEventLoop::AllEvents, 20);

  TRef<IQuadDevice> Device = LoadDevice();
  ASSERT_TRUE(Device);
  TRef<IQuadRender> Render;
  Device->CreateRender(Render.Receive());
  Render->Initialize(static_cast<uintptr_t>(Panel->winId()), PanelWidth, PanelHeight, false, true);
  TTempDir Dir;
  TPicture Picture(64, 48);
  for (int32_t Y = 0; Y < 48; ++Y)
    for (int32_t X = 0; X < 64; ++X)
      Picture.At(X, Y) = Argb((X + Y) % 2 ? 255 : 128, static_cast<uint32_t>(X * 4),
                              static_cast<uint32_t>(Y * 5), 200);
  WritePng(Dir.File("picture.png"), Picture);
  TRef<IQuadTexture> Texture;
  Device->CreateTexture(Texture.Receive());
  Texture->LoadFromFile(0, Dir.File("picture.png").c_str(), 0, 0, -1);
  PanelRender = Render.Get();
  PanelTexture = Texture.Get();
  PanelFrames = 0;

  TRef<IQuadTimer> Timer;
  Device->CreateTimer(Timer.Receive());
  Timer->SetCallBack(PanelTick);
  Timer->SetInterval(16);
  Timer->SetState(true);
  // The window's thread sleeps and processes no event: only the engine can show the frames.
  std::this_thread::sleep_for(600ms);
  Timer->SetState(false);
  EXPECT_GT(PanelFrames.load(), 5) << "the timer rendered frames meanwhile";

  std::vector<uint32_t> Frame = LastFrame(Render.Get(), PanelWidth, PanelHeight);
  ASSERT_EQ(Frame.size(), size_t{PanelWidth} * PanelHeight);
  for (uint32_t& Pixel : Frame)
    Pixel &= 0x00FFFFFF;
  const std::vector<uint32_t> Grab =
      Screen.GrabWindowArea(static_cast<xcb_window_t>(Panel->winId()), PanelWidth, PanelHeight);
  ASSERT_EQ(Grab.size(), Frame.size()) << "the screen can be grabbed over the panel";
  size_t Wrong = 0;
  for (size_t I = 0; I < Frame.size(); ++I)
    Wrong += Grab[I] != Frame[I];
  EXPECT_EQ(Wrong, 0u) << "the screen in the panel's area shows the last frame";

  Timer.Reset();
  Texture.Reset();
  Render.Reset();
  PanelRender = nullptr;
  PanelTexture = nullptr;
}

}  // namespace
