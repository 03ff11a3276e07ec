// The number of units one count box asks for: its text as the toolkit converts it, and no more
// units than the field has cells, since more could never be placed.
#pragma once

#include <cstdint>
#include <string>

#include "base/uStrToInt.h"

// The field's 8 by 8 cells.
constexpr int32_t MaxArmyCount = 64;

// A count that is an integer above MaxArmyCount. It is refused where a text that is no integer
// is, so it derives from that error. The message names the text and the bound.
class EArmyCountError : public EConvertError {
 public:
  using EConvertError::EConvertError;
};

// The count of a box's text: StrToInt's answer, or EConvertError for a text that is no integer
// and EArmyCountError above MaxArmyCount. Counts of 0 or less stay as they are: they add nothing.
int32_t ArmyCount(const std::string& Text);
