/*
 * Parses in one pass from left to right, blanks, sign, digits, blanks; a missing digit, leftover
 * text or a value out of range ends in Refuse, which throws.
 */
#include "base/uStrToInt.h"

#include <limits>

#include "base/uBlank.h"

namespace {

bool IsDigit(char C) {
  return C >= '0' && C <= '9';
}

[[noreturn]] void Refuse(const std::string& Text) {
  throw EConvertError("'" + Text + "' is not a valid integer value");
}

}  // namespace

int32_t StrToInt(const std::string& Text) {
  size_t At = 0;
  while (At < Text.size() && IsBlank(Text[At]))
    ++At;
  const bool Negative = At < Text.size() && Text[At] == '-';
  if (At < Text.size() && (Text[At] == '-' || Text[At] == '+')) ++At;
  const size_t DigitsStart = At;
  // One past the largest magnitude bounds the loop, so the value never overflows 64 bits.
  constexpr int64_t Limit = int64_t(std::numeric_limits<int32_t>::max()) + 1;
  int64_t Magnitude = 0;
  for (; At < Text.size() && IsDigit(Text[At]); ++At) {
    Magnitude = Magnitude * 10 + (Text[At] - '0');
    if (Magnitude > Limit) Refuse(Text);
  }
  // Empty text, blanks alone or a lone "-" end here, with no digit read.
  if (At == DigitsStart) Refuse(Text);
  while (At < Text.size() && IsBlank(Text[At]))
    ++At;
  if (At != Text.size()) Refuse(Text);
  const int64_t Value = Negative ? -Magnitude : Magnitude;
  // The loop lets 2147483648 through because -2147483648 is valid; without the minus sign it is
  // refused here.
  if (Value > std::numeric_limits<int32_t>::max()) Refuse(Text);
  return static_cast<int32_t>(Value);
}
