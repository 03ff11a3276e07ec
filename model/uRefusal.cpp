/*
 * Turns a refusal value into a short name or a sentence, both taken from one table row that Find
 * selects after checking the range.
 */
#include "model/uRefusal.h"

namespace {

struct TRefusalWords {
  const char* Name;
  const char* Text;
};

// The row number is the refusal's value, so rows must keep the order of those values; a row
// missing at the end would leave null pointers that Find still hands out.
constexpr TRefusalWords Words[RefusalCount] = {
    {"none", "the command was carried out"},
    {"not_your_turn", "it is not the unit's team's turn"},
    {"fallen", "the unit has fallen"},
    {"already_fired", "the unit has already fired this turn"},
    {"no_move_points", "the unit has no move points left this turn"},
    {"off_field", "the cell lies outside the field"},
    {"lake", "the cell is a lake"},
    {"taken", "a living unit stands on the cell"},
    {"not_in_line", "the target is neither on the unit's row nor on its column"},
    {"already_placed", "the unit is placed already"},
    {"not_edge_column", "the cell is not on the team's edge column"},
    {"not_on_field", "the unit is not on the field"},
    {"no_such_direction", "the direction is none of dRight, dLeft, dUp and dDown"},
    {"not_enlisted", "the unit belongs to no unit manager"},
};

// Null for a value of RefusalCount or above, which both callers turn into "unknown".
const TRefusalWords* Find(TRefusal Refusal) {
  return Refusal < RefusalCount ? &Words[Refusal] : nullptr;
}

}  // namespace

const char* RefusalName(TRefusal Refusal) {
  const TRefusalWords* Entry = Find(Refusal);
  return Entry ? Entry->Name : "unknown";
}

const char* RefusalText(TRefusal Refusal) {
  const TRefusalWords* Entry = Find(Refusal);
  return Entry ? Entry->Text : "unknown";
}
