// Two players with no right release number: each gets its message, the main window stays on the
// screen through both and through the match, and the program ends once the start button's
// handler has returned.
#include "tests/host/window/uWindowFixture.h"

namespace {

class TwoOutdatedPlayersTest : public TWindowTest {};

TEST_F(TwoOutdatedPlayersTest, EachGetsItsMessageAndTheWindowShowsTheMatchUntilTheHandlerEnds) {
  AnswerEveryMessageBox();
  bool MappedDuringMatch = false;
  std::thread Watcher = WatchMappedAfterBoxes(2, MappedDuringMatch);
  // The bound only ends a test that hangs: the program asks to end as soon as the handler returns.
  const bool EndAsked = ClickStartAndRun(300);
  Watcher.join();
  const std::vector<QString> Expected = {
      QString::fromUtf8("Кажется оно устарело: 1-outdated.dll\r\nЯ выхожу."),
      QString::fromUtf8("Кажется оно устарело: 2-unversioned.dll\r\nЯ выхожу.")};
  EXPECT_EQ(BoxTexts, Expected) << "every outdated library gets its message";
  EXPECT_EQ(MappedAtBox, std::vector<bool>({true, true})) << "the window stays up after OK";
  EXPECT_TRUE(MappedDuringMatch) << "the window shows the match after the last OK";
  EXPECT_TRUE(Form1->windowTitle().endsWith(QString::fromUtf8(" ходов")))
      << "the match was played: " << Form1->windowTitle().toStdString();
  EXPECT_TRUE(EndAsked) << "the program ends once the handler has returned";
}

}  // namespace
