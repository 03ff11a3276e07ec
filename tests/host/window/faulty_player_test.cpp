// A player whose process dies in its turn: the window survives, the standard error box gives the
// reason in the words arena-run uses, the match ends there and the window stays open.
#include "tests/host/window/uWindowFixture.h"

namespace {

class FaultyPlayerTest : public TWindowTest {};

TEST_F(FaultyPlayerTest, APlayerThatDiesEndsTheMatchWithTheErrorBox) {
  AnswerNextMessageBox();
  const bool EndAsked = ClickStartAndRun(4);
  EXPECT_EQ(BoxText, "1-segv.dll (team 1) failed in Proceed2 in round 1: killed by signal SIGSEGV");
  EXPECT_EQ(Form1->windowTitle(), "Form1") << "a forfeit writes no round count";
  EXPECT_FALSE(Form1->Button8->isEnabled());
  EXPECT_FALSE(EndAsked) << "a player's fault does not end the program";
}

}  // namespace
