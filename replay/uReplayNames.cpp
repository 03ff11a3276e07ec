/*
 * Translates action and unit kinds to the names used in replay files and back. Both directions
 * share one table per enumeration, in which a name's position is its enumerator's value.
 */
#include "replay/uReplayNames.h"

#include <array>

namespace {

// The order must match the enumerators' values: "atMove" at position 1 is read back as the value
// 1.
constexpr std::array<const char*, 6> ActionNames = {"atAdd",        "atMove", "atShoot",
                                                    "atTakeDamage", "atDie",  "atExplosion"};
constexpr std::array<const char*, 4> KindNames = {"utError", "utSoldier", "utTank", "utArtillery"};

template <class T, size_t N>
std::optional<T> ByName(const std::array<const char*, N>& Names, const std::string& Name) {
  for (size_t I = 0; I < N; ++I)
    if (Name == Names[I]) return static_cast<T>(I);
  return std::nullopt;
}

}  // namespace

const char* ActionName(TActionType ActionType) {
  return ActionType < ActionNames.size() ? ActionNames[ActionType] : "unknown";
}

const char* KindName(TWarUnitType UnitType) {
  return UnitType < KindNames.size() ? KindNames[UnitType] : "unknown";
}

std::optional<TActionType> ActionByName(const std::string& Name) {
  return ByName<TActionType>(ActionNames, Name);
}

std::optional<TWarUnitType> KindByName(const std::string& Name) {
  return ByName<TWarUnitType>(KindNames, Name);
}
