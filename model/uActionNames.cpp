/*
 * Maps action kinds to names and back through one table indexed by value, so its order must follow
 * TActionType.
 */
#include "model/uActionNames.h"

#include <array>

namespace {

constexpr std::array<const char*, 6> ActionNames = {"atAdd",        "atMove", "atShoot",
                                                    "atTakeDamage", "atDie",  "atExplosion"};

}  // namespace

const char* ActionName(TActionType ActionType) {
  return ActionType < ActionNames.size() ? ActionNames[ActionType] : "unknown";
}

// The match is exact, including case.
std::optional<TActionType> ActionByName(std::string_view Name) {
  for (size_t I = 0; I < ActionNames.size(); ++I)
    if (Name == ActionNames[I]) return static_cast<TActionType>(I);
  return std::nullopt;
}
