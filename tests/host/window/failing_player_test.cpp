// A player that raises an error in its turn: the error box reports it, the match ends there, the
// start button stays disabled and the program goes on.
#include "tests/host/window/uWindowFixture.h"

namespace {

class FailingPlayerTest : public TWindowTest {};

TEST_F(FailingPlayerTest, ErrorRaisedInAPlayerIsReportedAndEndsTheMatch) {
  AnswerNextMessageBox();
  const bool EndAsked = ClickStartAndRun(4);
  EXPECT_EQ(BoxText,
            "1-thrower.dll (team 1) failed in Proceed2 in round 1: threw std::runtime_error: the "
            "thrower gives up");
  EXPECT_EQ(Form1->windowTitle(), "Form1") << "the match ended with the error: no round count";
  EXPECT_FALSE(Form1->Button8->isEnabled());
  EXPECT_FALSE(EndAsked) << "an error in a player does not end the program";
}

}  // namespace
