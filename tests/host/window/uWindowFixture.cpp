/*
 * Drives the real main window from inside the test process. SetUp shows the window,
 * ClickStartAndRun queues the click and enters the event loop, and the start button's handler then
 * runs on that same thread. Message boxes are answered by polling timers, which must be started
 * before the run and fire inside a box's own nested loop. They count into BoxesAnswered, which the
 * watcher thread polls before it asks the X server about the window. The test program's main
 * stands at the end.
 */
#include "tests/host/window/uWindowFixture.h"

#include <xcb/xcb.h>

#include <QTest>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "base/uExecutablePath.h"

void TWindowTest::SetUp() {
  Form1 = new TForm1;
  FormSettings = new TFormSettings(Form1);
  Form1->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Form1));
}

void TWindowTest::TearDown() {
  EndProgram();
  delete Form1;
  Form1 = nullptr;
}

bool TWindowTest::ClickStartAndRun(double Seconds, const std::function<bool()>& Done) {
  bool EndAsked = true;
  // Queued, not clicked at once: a quit asked for before exec has started would be lost.
  QTimer::singleShot(0, Form1, [] { QTest::mouseClick(Form1->Button8, Qt::LeftButton); });
  // Timers of this call, gone with it: none may fire into a later run.
  QTimer Deadline, Poll;
  Deadline.setSingleShot(true);
  // EndAsked stays true unless one of this call's own timers ends the loop. A busy handler delays
  // this timer, so a run can last longer than Seconds.
  QObject::connect(&Deadline, &QTimer::timeout, Form1, [&EndAsked] {
    EndAsked = false;
    QCoreApplication::quit();
  });
  Deadline.start(int(Seconds * 1000));
  if (Done) {
    QObject::connect(&Poll, &QTimer::timeout, Form1, [&] {
      // This timer also fires in the nested loop of a message box, so it waits until no box is
      // open.
      if (QApplication::activeModalWidget() || !Done()) return;
      EndAsked = false;
      QCoreApplication::quit();
    });
    Poll.start(20);
  }
  QCoreApplication::exec();
  return EndAsked;
}

void TWindowTest::AnswerNextMessageBox() {
  auto* Poll = new QTimer(Form1);
  QObject::connect(Poll, &QTimer::timeout, Form1, [this, Poll] {
    auto* Box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!Box) return;
    BoxText = Box->text();
    BoxTitle = Box->windowTitle();
    Box->accept();
    ++BoxesAnswered;
    // Deleted later, since the timer is still sending the signal that runs this code.
    Poll->deleteLater();
  });
  Poll->start(20);
}

void TWindowTest::AnswerEveryMessageBox() {
  auto* Poll = new QTimer(Form1);
  QObject::connect(Poll, &QTimer::timeout, Form1, [this] {
    auto* Box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!Box) return;
    BoxTexts.push_back(Box->text());
    // Asked before accept, while the box is still open.
    MappedAtBox.push_back(IsMappedOnScreen(Form1->winId()));
    Box->accept();
    ++BoxesAnswered;
  });
  Poll->start(20);
}

std::thread TWindowTest::WatchMappedAfterBoxes(int Boxes, bool& Mapped) {
  // The window id is taken here, on the window thread. Mapped is held by reference and must
  // outlive the thread.
  return std::thread([this, Boxes, &Mapped, Window = Form1->winId()] {
    // Gives up after 1000 waits of 10 ms, about 10 seconds, so that joining cannot hang.
    for (int Waited = 0; BoxesAnswered < Boxes && Waited < 1000; ++Waited)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Mapped = IsMappedOnScreen(Window);
  });
}

bool IsMappedOnScreen(WId Window) {
  xcb_connection_t* Connection = xcb_connect(nullptr, nullptr);
  xcb_get_window_attributes_reply_t* Reply = nullptr;
  if (!xcb_connection_has_error(Connection))
    Reply = xcb_get_window_attributes_reply(
        Connection, xcb_get_window_attributes(Connection, xcb_window_t(Window)), nullptr);
  // Viewable means that the window and all its ancestors are mapped.
  const bool Mapped = Reply && Reply->map_state == XCB_MAP_STATE_VIEWABLE;
  free(Reply);
  // A connection in error has to be released too.
  xcb_disconnect(Connection);
  return Mapped;
}

std::string RunHeadless(const std::string& Arguments) {
  const std::string Command = std::string(ARENA_RUN_PATH) + " " + Arguments + " " +
                              ExecutableFolder().string() + "/dlls/*.dll 2>/dev/null";
  std::string Output;
  if (FILE* Pipe = popen(Command.c_str(), "r")) {
    std::array<char, 256> Chunk;
    while (size_t Read = fread(Chunk.data(), 1, Chunk.size(), Pipe))
      Output.append(Chunk.data(), Read);
    pclose(Pipe);
  }
  return Output;
}

int main(int argc, char** argv) {
  QApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
  QApplication Application(argc, argv);
  Application.setApplicationName("arena");
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
