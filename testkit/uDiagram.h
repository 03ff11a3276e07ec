// Positions written as diagrams: the reader behind the test kit (see uTestKit.h for the form).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "maps/uMapFile.h"

struct TDiagramUnit {
  int32_t Team;
  TWarUnitType Kind;
  TPoint Cell;
  bool Hurt = false;   // Health was given by a "health" line
  int32_t Health = 0;  // the health it has; only when Hurt
};

struct TPosition {
  TMap Map;
  std::vector<TDiagramUnit>
      Units;  // in roster order: team 1's, then team 2's, each in reading order
  int32_t Turn = 1;
};

// Raises testkit::EDiagramError naming the line at fault.
TPosition ReadDiagram(std::string_view Text);

// The letter of a unit in a diagram's unit rows: s t a for team 1, S T A for team 2.
char UnitLetter(int32_t Team, TWarUnitType Kind);
