/*
 * Converts army texts to counts and back; ParseArmy passes each part to ArmyCount, so a full army
 * and a single box obey the same rules.
 */
#include "model/uArmy.h"

#include <algorithm>

namespace {

// "soldiers,tanks,artillery", from the table of kinds.
std::string KindsInOrder() {
  std::string Names;
  for (const TUnitKind& Kind : ArmyKinds)
    Names += (Names.empty() ? "" : ",") + std::string(Kind.Army);
  return Names;
}

}  // namespace

int32_t ArmyCount(const std::string& Text) {
  const int32_t Count = StrToInt(Text);
  if (Count > MaxArmyCount)
    throw EArmyCountError("'" + Text + "' is too many units: the field has room for " +
                          std::to_string(MaxArmyCount) + " at most");
  return Count;
}

std::string TArmy::Text() const {
  std::string Text;
  for (const int32_t Count : Counts)
    Text += (Text.empty() ? "" : ",") + std::to_string(Count);
  return Text;
}

int32_t TArmy::Units() const {
  int32_t Units = 0;
  // A negative count must not cancel other units: 4, -1 and 2 make 6.
  for (const int32_t Count : Counts)
    Units += std::max(Count, 0);
  return Units;
}

TArmy ParseArmy(const std::string& Text) {
  TArmy Army;
  size_t Start = 0;
  for (size_t Kind = 0; Kind < ArmyKindCount; ++Kind) {
    const bool Last = Kind + 1 == ArmyKindCount;
    const size_t Comma = Text.find(',', Start);
    // Each kind but the last needs a comma after it, and the last must have none: "4,1" fails at
    // the second kind, "4,1,2,3" at the third.
    if ((Comma == std::string::npos) != Last)
      throw EArmyError("'" + Text + "' is no army of " + KindsInOrder());
    try {
      Army.Counts[Kind] = ArmyCount(Text.substr(Start, Last ? std::string::npos : Comma - Start));
    } catch (const EConvertError& Error) {
      // EArmyCountError derives from EConvertError, so counts that are too large arrive here too.
      throw EArmyError(Error.what());
    }
    Start = Comma + 1;
  }
  return Army;
}
