// The windows and the start button, driven as a user drives them.
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

#include "base/uExecutablePath.h"
#include "display/uGraphics.h"
#include "rules/uUnitManager.h"
#include "tests/host/window/uWindowFixture.h"

namespace {

using std::chrono::milliseconds;

class WindowTest : public TWindowTest {};

// The first player's boxes, then the second's, each as soldiers, tanks, artillery. The expected
// counts in the tests below follow this order.
std::vector<QComboBox*> CountBoxes() {
  TFormSettings* S = FormSettings;
  return {S->cbSoldiers1, S->cbTanks1, S->cbArtillery1,
          S->cbSoldiers2, S->cbTanks2, S->cbArtillery2};
}

// The whole screen as the X server holds it.
std::string GrabScreen(const std::string& Name) {
  // The process id keeps test processes apart. Name keeps apart the two grabs of one test, taken
  // on different threads.
  const std::string Path = "/tmp/arena-grab-" + std::to_string(getpid()) + "-" + Name + ".xwd";
  const std::string Command = "xwd -root -silent > " + Path;
  // An empty string stands for a failed grab, so callers must check for it before comparing
  // screens.
  if (std::system(Command.c_str()) != 0) return {};
  std::ifstream File(Path, std::ios::binary);
  std::string Bytes((std::istreambuf_iterator<char>(File)), std::istreambuf_iterator<char>());
  std::remove(Path.c_str());
  return Bytes;
}

TEST_F(WindowTest, MainWindowHasItsFixedLayout) {
  EXPECT_EQ(Form1->windowTitle(), "Form1");
  EXPECT_EQ(Form1->size(), QSize(724, 647));
  EXPECT_EQ(Form1->Panel1->geometry(), QRect(0, 0, 640, 640));
  // The view ends at 640 and the buttons span 646 to 721, inside the window's width of 724.
  EXPECT_EQ(Form1->Button8->geometry(), QRect(646, 8, 75, 25));
  EXPECT_EQ(Form1->Button8->text(), "GO! GO! GO!");
  EXPECT_TRUE(Form1->Button8->font().bold());
  EXPECT_EQ(Form1->btnShowSettings->geometry(), QRect(646, 39, 75, 25));
  EXPECT_TRUE(Form1->Panel1->testAttribute(Qt::WA_NativeWindow)) << "the view is a native window";
  EXPECT_TRUE(FormSettings->isHidden()) << "the settings window starts hidden";
}

TEST_F(WindowTest, FreshSettingsOfferFourOneAndTwoAndEscKeepsTheTexts) {
  QTest::mouseClick(Form1->btnShowSettings, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(FormSettings));
  EXPECT_EQ(FormSettings->windowTitle(), QString::fromUtf8("Настройки юнитов"));
  const char* Fresh[] = {"4", "1", "2", "4", "1", "2"};
  for (size_t I = 0; I < 6; ++I) {
    EXPECT_EQ(CountBoxes()[I]->currentText(), Fresh[I])
        << CountBoxes()[I]->objectName().toStdString();
    EXPECT_EQ(CountBoxes()[I]->count(), 9) << "the suggestions 0 to 8";
    EXPECT_TRUE(CountBoxes()[I]->isEditable());
  }
  QComboBox* Tanks = FormSettings->cbTanks1;
  Tanks->setFocus();
  // Selected first so that the typed 12 replaces the fresh 1 instead of being added to it.
  Tanks->lineEdit()->selectAll();
  QTest::keyClicks(Tanks->lineEdit(), "12");
  QTest::keyClick(Tanks->lineEdit(), Qt::Key_Escape);
  EXPECT_TRUE(FormSettings->isHidden()) << "Esc closes the window while a count box has the focus";
  QTest::mouseClick(Form1->btnShowSettings, Qt::LeftButton);
  EXPECT_TRUE(FormSettings->isVisible());
  EXPECT_EQ(Tanks->currentText(), "12") << "the texts stay as they were left";
}

TEST_F(WindowTest, ClosingTheMainWindowEndsTheProgramWhileTheSettingsAreOpen) {
  QTest::mouseClick(Form1->btnShowSettings, Qt::LeftButton);
  // Stays true unless the 3 second timer has to end the loop, which means that closing the window
  // did not.
  bool Ended = true;
  QTimer::singleShot(0, Form1, [] { Form1->close(); });
  QTimer::singleShot(3000, Form1, [&Ended] {
    Ended = false;
    QCoreApplication::quit();
  });
  QCoreApplication::exec();
  EXPECT_TRUE(Ended);
}

TEST_F(WindowTest, CountTypedAsTwelveIsUsedAsTwelve) {
  FormSettings->cbSoldiers1->setCurrentText("12");
  ClickStartAndRun(3);
  int32_t Soldiers = 0;
  for (const auto& Unit : UnitManager->GetUnitsList())
    Soldiers += Unit->Team() == 1 && Unit->UnitType() == utSoldier;
  EXPECT_EQ(Soldiers, 12);
  EXPECT_EQ(Form1->windowTitle(), "Form1") << "twelve units find no room on the edge: no round";
  EXPECT_FALSE(Form1->Button8->isEnabled());
}

TEST_F(WindowTest, CountThatIsNoNumberIsReportedAndLoadsNoPlayer) {
  FormSettings->cbTanks2->setCurrentText("abc");
  // Started before the run, because ClickStartAndRun returns only after the handler has, and the
  // handler waits for its box to be answered.
  AnswerNextMessageBox();
  ClickStartAndRun(3);
  EXPECT_TRUE(BoxText.contains("abc")) << BoxText.toStdString();
  EXPECT_TRUE(DLLList.empty()) << "no player is loaded";
  EXPECT_FALSE(Form1->Button8->isEnabled()) << "the start button stays disabled";
  // The bad text is in the fifth box. The four before it have already become 4 + 1 + 2 + 4 = 11
  // units, so units are made box by box and not taken back.
  EXPECT_EQ(UnitManager->GetUnitsList().Count(), 4 + 1 + 2 + 4) << "earlier boxes' units stay";
}

TEST_F(WindowTest, CountAboveTheFieldsCellsIsReportedLikeATextThatIsNoNumber) {
  // The number fits in 32 bits, so the refusal comes from the limit on units and not from reading
  // the text.
  FormSettings->cbSoldiers2->setCurrentText("20000000");
  AnswerNextMessageBox();
  ClickStartAndRun(3);
  EXPECT_TRUE(BoxText.contains("20000000") && BoxText.contains("too many units"))
      << BoxText.toStdString();
  EXPECT_TRUE(DLLList.empty()) << "no player is loaded";
  EXPECT_FALSE(Form1->Button8->isEnabled()) << "the start button stays disabled";
  // The fourth box is refused, which leaves the first player's 4 + 1 + 2 = 7 units.
  EXPECT_EQ(UnitManager->GetUnitsList().Count(), 4 + 1 + 2) << "earlier boxes' units stay";
}

TEST_F(WindowTest, WholeMatchShowsTheRoundsAsTheHeadlessRunnerCountsThem) {
  ClickStartAndRun(4);
  const std::string Caption = Form1->windowTitle().toStdString();
  // Stops the test here because "Form1" holds no space, and the substr below would throw on it.
  ASSERT_NE(Caption, "Form1");
  // The opening quote is part of the search, so a caption of 12 rounds cannot match inside one of
  // 112.
  EXPECT_NE(RunHeadless("").find("\"caption\":\"" + Caption + "\""), std::string::npos)
      << "window caption " << Caption << " against " << RunHeadless("");
  EXPECT_EQ(Caption.substr(Caption.find(' ')), " ходов");
}

TEST_F(WindowTest, ViewAnimatesWhileTheStartButtonsHandlerIsBusy) {
  // Shared by the window thread and Grabber. Before is a plain string: it is written before
  // HandlerRunning is set, and Grabber reads it only after seeing that flag.
  std::atomic<bool> HandlerRunning{false}, HandlerDone{false}, Changed{false};
  std::atomic<uint64_t> FramesAtPress{0}, FramesAtEnd{0};
  std::string Before;
  // Grabs until the screen differs from the one before the click, counting only grabs begun
  // while the handler was still busy. A grab may take seconds under the sanitizers, so whether
  // frames came while the handler ran is told by the frame clock's own count, and a slow
  // machine makes the test wait, never pass or fail by chance.
  std::thread Grabber([&] {
    while (!HandlerRunning)
      std::this_thread::sleep_for(milliseconds(5));
    while (!HandlerDone && !Changed) {
      std::this_thread::sleep_for(milliseconds(50));
      // Noted before the grab, since the handler may return while a slow grab is still being
      // taken.
      const bool BegunBusy = !HandlerDone;
      const std::string Now = GrabScreen("now");
      // A failed grab is empty and would differ from Before, so it must not count as a change.
      Changed = BegunBusy && !Now.empty() && Now != Before;
    }
  });
  // A click sends pressed ahead of clicked, so the screen and the frame count are taken before the
  // start button's handler begins.
  QObject::connect(Form1->Button8, &QPushButton::pressed, [&] {
    Before = GrabScreen("before");
    FramesAtPress = TGameGraphics::DrawnFrames();
    HandlerRunning = true;
  });
  // Connected after the window's own handler, so it runs once that handler has returned.
  QObject::connect(Form1->Button8, &QPushButton::clicked, [&] {
    // Read before HandlerDone is set and before the loop turns again, so the count covers the
    // handler's run and little more.
    FramesAtEnd = TGameGraphics::DrawnFrames();
    HandlerDone = true;
  });
  const auto Start = std::chrono::steady_clock::now();
  // The deadline of 0.1 seconds cannot fire while the handler holds the window thread. The time
  // measured around this call is therefore at least as long as the handler's own.
  ClickStartAndRun(0.1);
  const auto Busy = std::chrono::steady_clock::now() - Start;
  // Both flags are set again in case the click never reached the button; otherwise Grabber would
  // wait for HandlerRunning forever and join would hang. HandlerDone comes first, so that a
  // Grabber let go only now skips its second loop.
  HandlerDone = true;
  HandlerRunning = true;
  Grabber.join();
  EXPECT_GE(Busy, milliseconds(1000)) << "the handler pauses after placement";
  ASSERT_FALSE(Before.empty());
  EXPECT_GT(FramesAtEnd, FramesAtPress) << "the clock draws while the window thread is busy";
  EXPECT_TRUE(Changed) << "and its frames reach the screen";
}

}  // namespace
