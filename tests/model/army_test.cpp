// An army's one grammar, "S,T,A", read with the settings window's integer rules.
#include <gtest/gtest.h>

#include "model/uArmy.h"

namespace {

TEST(Army, IsReadAsTheCountBoxesReadTheirTexts) {
  const struct {
    const char* Text;
    TArmy Army;
  } Cases[] = {
      {"4,1,2", {{4, 1, 2}}},
      {" 4, +1 ,2 ", {{4, 1, 2}}},
      {"-3,0,64", {{-3, 0, 64}}},
  };
  // The texts cover blanks around a count, a leading plus sign, and a negative count that is kept
  // as -3 rather than refused.
  for (const auto& Case : Cases) {
    EXPECT_EQ(ParseArmy(Case.Text), Case.Army) << Case.Text;
    // Armies are compared, not strings, because the blanks and the plus sign of the second text
    // need not come back.
    EXPECT_EQ(ParseArmy(Case.Army.Text()), Case.Army) << "its text reads back as itself";
  }
  // Plain addition would give -3 + 0 + 64 = 61; taking the negative count as 0 gives 64, which is
  // still within the field's room.
  EXPECT_EQ(ParseArmy("-3,0,64").Units(), 64) << "a count below 0 adds nothing";
}

TEST(Army, ATextThatIsNoArmySaysWhy) {
  const struct {
    const char* Text;
    const char* Says;
  } Cases[] = {
      {"4,1", "'4,1' is no army of soldiers,tanks,artillery"},
      {"4,1,2,3", "'4,1,2,3' is no army of soldiers,tanks,artillery"},
      {"4,,2", "'' is not a valid integer value"},
      {"4,1,x", "'x' is not a valid integer value"},
      {"4,65,2", "'65' is too many units: the field has room for 64 at most"},
  };
  for (const auto& Case : Cases) {
    try {
      ParseArmy(Case.Text);
      // Reached only when ParseArmy returns without throwing. An exception of another type passes
      // the handler below and fails the test in the framework.
      ADD_FAILURE() << Case.Text;
    } catch (const EArmyError& Error) {
      EXPECT_STREQ(Error.what(), Case.Says);
    }
  }
}

}  // namespace
