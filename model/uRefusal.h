// Why the rules refused a command. Each check that can refuse a command answers one of these, so
// the false a player is answered and the reason its author is told come from the same test.
#pragma once

#include <cstdint>

enum TRefusal : uint8_t {
  rfNone = 0,         // the command was carried out
  rfNotYourTurn,      // the unit's team does not have the turn
  rfFallen,           // the unit has fallen
  rfAlreadyFired,     // the unit has fired this turn
  rfNoMovePoints,     // the unit has no move points left this turn
  rfOffField,         // the cell lies outside the field
  rfLake,             // the cell is a lake
  rfTaken,            // a living unit stands on the cell
  rfNotInLine,        // a soldier's or tank's target is neither on its row nor on its column
  rfAlreadyPlaced,    // the unit is placed already
  rfNotEdgeColumn,    // the cell is not on the unit's team's edge column
  rfNotOnField,       // the unit has not been placed, so it has nothing to fire from
  rfNoSuchDirection,  // the direction value names none of the four steps
  rfNotEnlisted,      // the unit belongs to no unit manager
};

constexpr int32_t RefusalCount = rfNotEnlisted + 1;

// A short name for files and programs ("not_your_turn"), and a sentence for people ("it is not
// the unit's team's turn"). Any value outside the list answers "unknown".
const char* RefusalName(TRefusal Refusal);
const char* RefusalText(TRefusal Refusal);
