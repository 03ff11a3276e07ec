// The conversion of a count box's text into a number, as strict as the window toolkit's own:
// optional blanks around an optional sign and decimal digits, within 32 bits.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

// A text that is no 32-bit integer. The message names the text: "'abc' is not a valid integer
// value".
class EConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

int32_t StrToInt(const std::string& Text);
