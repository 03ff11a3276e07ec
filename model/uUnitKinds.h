// The kinds of unit, one row each. Everything that names, counts, builds or sees by kind reads
// this table: the units themselves, the rules' fog of war, replay files, the protocol, the
// boundary's trace, the test kit, the armies and the battle view's sprites. The rows are in the
// order of TWarUnitType, from utError, which names no kind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "plugin_api/uInterface.h"

struct TUnitKind {
  TWarUnitType Type;
  const char* Name;    // the enumerator's name ("utTank"), as files and traces write the kind
  const char* Army;    // how an army's count of the kind is named in files ("tanks")
  char Letter;         // in a test diagram: lower case for team 1, upper case for team 2
  int32_t Health;      // full health, in points
  int32_t MovePoints;  // move points at the start of each of its team's turns
  // The battle view's sprite sheet, a file of the pictures beside the program: square frames of
  // SpriteFrame pixels, the kind facing right, left, up and down, then its markings the same way.
  const char* Sprite;
  int32_t SpriteFrame;
  // The most of the kind in an army of the symmetric set, which tournaments and the contest
  // server play every pairing over.
  int32_t SymmetricMost;
  // Whether the kind sees the cell DX columns and DY rows away from its own (both -2..2).
  bool (*Sees)(int32_t DX, int32_t DY);
};

namespace unit_kinds {
constexpr int32_t Magnitude(int32_t Value) {
  return Value < 0 ? -Value : Value;
}
}  // namespace unit_kinds

inline constexpr TUnitKind UnitKinds[] = {
    {utError, "utError", "", '?', 0, 0, nullptr, 0, 0, [](int32_t, int32_t) { return false; }},
    {utSoldier, "utSoldier", "soldiers", 's', 6, 2, "textures/soldier_2.png", 40, 5,
     [](int32_t DX, int32_t DY) { return unit_kinds::Magnitude(DX * DY) <= 1; }},
    {utTank, "utTank", "tanks", 't', 9, 3, "textures/tank_all.png", 80, 2,
     [](int32_t DX, int32_t DY) { return unit_kinds::Magnitude(DX * DY) != 4; }},
    {utArtillery, "utArtillery", "artillery", 'a', 4, 1, "textures/artillery.png", 80, 2,
     [](int32_t DX, int32_t DY) { return unit_kinds::Magnitude(DX * DY) == 0; }},
};

// The kinds an army is made of, in the order an army counts them: every row but utError's.
inline constexpr std::span<const TUnitKind> ArmyKinds{UnitKinds + 1, std::size(UnitKinds) - 1};
inline constexpr size_t ArmyKindCount = std::size(UnitKinds) - 1;

// The row of Type; utError's for a value that names no kind.
constexpr const TUnitKind& UnitKind(TWarUnitType Type) {
  return size_t(Type) < std::size(UnitKinds) ? UnitKinds[Type] : UnitKinds[0];
}

// The kind named Name ("utTank", or "utError"); nothing for a name that is none of them.
std::optional<TWarUnitType> KindByName(std::string_view Name);

// The kind whose diagram letter is Letter in either case; nothing for any other letter.
std::optional<TWarUnitType> KindByLetter(char Letter);

// The names of the kinds indexed by their values, for tables of enumerators.
std::span<const char* const> KindNames();
