// The conversion of the count boxes' texts.
#include "base/uStrToInt.h"

#include <gtest/gtest.h>

namespace {

TEST(StrToInt, ConvertsDecimalIntegersWithSignAndBlanks) {
  // The lowest value is written as -2147483647 - 1 because 2147483648 alone does not fit a 32-bit
  // int before the minus applies.
  const std::pair<const char*, int32_t> Cases[] = {
      {"0", 0},
      {"8", 8},
      {"-3", -3},
      {"+5", 5},
      {"  7", 7},
      {"7\t ", 7},
      {"007", 7},
      {"-0", 0},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
  };
  for (const auto& [Text, Value] : Cases)
    EXPECT_EQ(StrToInt(Text), Value) << "'" << Text << "'";
}

TEST(StrToInt, RefusesWhatIsNoThirtyTwoBitIntegerNamingTheText) {
  // The two ten-digit texts lie one past either end of the int32_t range.
  for (const char* Text : {"", " ", "abc", "1a", "1 2", "--1", "+-1", "-", "0x10", "1.5",
                           "2147483648", "-2147483649", "99999999999999999999999"}) {
    try {
      StrToInt(Text);
      // Reached only when nothing was thrown; the failure is recorded and the loop goes on to the
      // next text.
      ADD_FAILURE() << "'" << Text << "' was converted";
    } catch (const EConvertError& Error) {
      EXPECT_EQ(Error.what(), "'" + std::string(Text) + "' is not a valid integer value");
    }
  }
}

}  // namespace
