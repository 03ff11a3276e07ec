// A player with the wrong release number: the program says so, plays the match all the same, and
// ends once the start button's handler has returned.
#include "tests/host/window/uWindowFixture.h"

namespace {

class OutdatedPlayerTest : public TWindowTest {};

TEST_F(OutdatedPlayerTest, MessageNamesTheFileTheMatchRunsAndTheProgramEndsAfterIt) {
  AnswerNextMessageBox();
  bool MappedAfterOk = false;
  std::thread Watcher = WatchMappedAfterBoxes(1, MappedAfterOk);
  // The bound only ends a test that hangs: the program asks to end as soon as the handler returns.
  const bool EndAsked = ClickStartAndRun(300);
  Watcher.join();
  EXPECT_TRUE(MappedAfterOk) << "the window stays on the screen after OK";
  EXPECT_EQ(BoxText, QString::fromUtf8("Кажется оно устарело: 1-outdated.dll\r\nЯ выхожу."));
  EXPECT_TRUE(Form1->windowTitle().endsWith(QString::fromUtf8(" ходов")))
      << "the match was played: " << Form1->windowTitle().toStdString();
  EXPECT_TRUE(EndAsked) << "the program ends once the handler has returned";
}

}  // namespace
