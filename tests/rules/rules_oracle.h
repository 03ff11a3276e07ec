// Plain re-computations of what the rules engine keeps: the living unit on a cell by a scan of
// the roster, what a team sees from the drawn sight patterns, and whether the game is over.
// The checks compare the engine's answers with these.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "rules/uUnitManager.h"

// Whether a unit counts as dead; a check may ask about a moment before the unit's death.
using TDeadTest = std::function<bool(IInternalWarUnit*)>;

bool IsDeadNow(IInternalWarUnit* Unit);

// The sight pattern of a kind as drawn: five rows from dY = -2 to 2, five columns from
// dX = -2 to 2; 'U' is the unit's own cell, '+' a cell in sight, '.' a cell out of sight.
const char* const* SightPicture(TWarUnitType Kind);
bool SeesOffset(TWarUnitType Kind, int32_t DX, int32_t DY);

// The first unit of the roster standing on Cell that is not dead, or null.
IInternalWarUnit* ScanForLivingUnit(const TInternalUnitList& Roster, TPoint Cell,
                                    const TDeadTest& IsDead = IsDeadNow);

// Every sighting of team Team: for its units in roster order, the dead too, the living unit on
// each cell of the unit's pattern, dX in the outer loop and dY in the inner, any team.
std::vector<IInternalWarUnit*> Sightings(const TInternalUnitList& Roster, int32_t Team,
                                         const TDeadTest& IsDead = IsDeadNow);

// The enemy list that team Team should be handed: its sightings of other teams' units.
std::vector<IEnemyWarUnit*> ExpectedEnemies(const TInternalUnitList& Roster, int32_t Team);

// A kind's health at creation; 0 for utError.
int32_t FullHealth(TWarUnitType Kind);

// True when the living units belong to one team at most.
bool GameOverByCount(const TInternalUnitList& Roster);
