/*
 * Converts a box's text with StrToInt and bounds it above: 64 passes, 65 throws.
 */
#include "match/uArmyCount.h"

int32_t ArmyCount(const std::string& Text) {
  const int32_t Count = StrToInt(Text);
  if (Count > MaxArmyCount)
    throw EArmyCountError("'" + Text + "' is too many units: the field has room for " +
                          std::to_string(MaxArmyCount) + " at most");
  return Count;
}
