// An army: how many units of each kind a side starts with. One grammar writes and reads it
// everywhere, "S,T,A", a count for each kind in the order of ArmyKinds, each count as the
// settings window's count box converts its text.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "base/uStrToInt.h"
#include "model/uUnitKinds.h"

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

struct TArmy {
  std::array<int32_t, ArmyKindCount> Counts{};  // indexed as ArmyKinds

  // "S,T,A", each count in decimal.
  std::string Text() const;
  // The units the army adds: its counts above 0.
  int32_t Units() const;
  bool operator==(const TArmy&) const = default;
};

// Team 1's army and team 2's, as a match starts them.
using TArmies = std::array<TArmy, 2>;

// The army each side has unless told otherwise.
inline constexpr TArmy StandardArmy{{4, 1, 2}};

// A text that is no army; the message names the text and what is wrong with it.
class EArmyError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// "S,T,A": as many counts as ArmyKinds, parted by commas, each converted by ArmyCount. Raises
// EArmyError.
TArmy ParseArmy(const std::string& Text);
