/*
 * Finds kinds by name or letter in the rows of UnitKinds. KindByName searches every row, so
 * "utError" is found and answers utError, while KindByLetter searches ArmyKinds and gives nothing
 * for '?'.
 */
#include "model/uUnitKinds.h"

#include <array>

namespace {

constexpr auto NamesOfKinds = [] {
  std::array<const char*, std::size(UnitKinds)> All{};
  for (size_t I = 0; I < All.size(); ++I)
    All[I] = UnitKinds[I].Name;
  return All;
}();

static_assert(
    [] {
      for (size_t I = 0; I < std::size(UnitKinds); ++I)
        if (size_t(UnitKinds[I].Type) != I) return false;
      return true;
    }(),
    "the rows of the kinds are in the order of TWarUnitType");

}  // namespace

std::optional<TWarUnitType> KindByName(std::string_view Name) {
  for (const TUnitKind& Kind : UnitKinds)
    if (Name == Kind.Name) return Kind.Type;
  return std::nullopt;
}

std::optional<TWarUnitType> KindByLetter(char Letter) {
  // Bit 0x20 is what tells the ASCII cases apart: 'T' (0x54) becomes 't' (0x74).
  const char Lower = char(Letter | 0x20);
  for (const TUnitKind& Kind : ArmyKinds)
    if (Lower == Kind.Letter) return Kind.Type;
  return std::nullopt;
}

std::span<const char* const> KindNames() {
  return NamesOfKinds;
}
