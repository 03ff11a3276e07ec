// What one team is lent and what it saw at its last look. Each team has a view of its own, so a
// list lent to a team only ever holds that team's units, and a team's look can be taken again
// without a new scan while nothing it depends on has changed.
#pragma once

#include <cstdint>
#include <vector>

#include "model/uInterfaces.h"
#include "model/uTurnClock.h"
#include "rules/uUnitList.h"

using TWarUnitList = TUnitList<IWarUnit>;

struct TTeamView {
  explicit TTeamView(int32_t ATeam) : Team(ATeam) {}

  int32_t Team;
  // The team's units in roster order, dead ones included; lent to the team's player.
  TWarUnitList Units;
  // The size of the roster when Units was filled; the roster only grows, so an equal size means
  // the same units.
  int32_t UnitsFromRoster = -1;
  // The team's turns, living units and members, as its units read them.
  TTeamClock Clock;
  // Every living unit that the team's units saw at the last look, own units and enemies alike.
  TRosterSet Sighted;
  // The enemies among them, once for each unit of the team that saw them, in scan order. Units
  // are pinned for the whole run, so plain pointers stay valid.
  std::vector<IInternalWarUnit*> Enemies;
  // The world's version at that look; 0 before the first.
  uint64_t SeenAt = 0;
};
