// An intruder plays in the window: in its first turn it tries an act that would harm the window's
// own process (INTRUDER_ACT: signalling it, writing its memory). The act fails, the error box
// gives the reason, the intruder's match ends there and the window goes on.
#include "tests/host/window/uWindowFixture.h"

namespace {

class IntruderTest : public TWindowTest {};

TEST_F(IntruderTest, TheActFailsAndTheWindowGoesOn) {
  AnswerNextMessageBox();
  const bool EndAsked = ClickStartAndRun(60, [this] { return BoxesAnswered > 0; });
  EXPECT_TRUE(
      BoxText.startsWith("1-intruder.dll (team 1) failed in Proceed2 in round 1: threw "
                         "std::runtime_error: " INTRUDER_ACT " stopped: "))
      << BoxText.toStdString();
  EXPECT_EQ(Form1->windowTitle(), "Form1") << "a forfeit writes no round count";
  EXPECT_FALSE(Form1->Button8->isEnabled());
  EXPECT_FALSE(EndAsked) << "the intruder does not end the program";
}

}  // namespace
