// A match between random armies played by random commands, one step at a time. The roster is
// filled, the armies are placed the way a match driver places them (no team selected, some
// placements by hand, then the automatic placement), and then the teams take turns in which
// random units get random commands through the players' unit interface: enemy units, cells off
// the field and directions that name no step included.
#pragma once

#include <cstdint>
#include <random>

#include "rules/uUnitManager.h"

// Read: a step that only reads what players may read (lists, masked answers, reference counts);
// the rules take no look.
enum class TStepKind { AddUnit, SelectTeam, Place, PlaceAll, Move, Shoot, Look, Finished, Read };

struct TStep {
  TStepKind Kind;
  bool Answer;  // the command's answer; true for steps that are not commands
};

class TRandomMatch {
 public:
  // TurnSteps: how many steps the turns take, team selections included.
  TRandomMatch(uint32_t Seed, int32_t TurnSteps);

  TUnitManager& Manager() { return FManager; }
  TStep Step();

 private:
  int32_t Pick(int32_t Low, int32_t High);
  bool Chance(int32_t Percent) { return Pick(1, 100) <= Percent; }
  TPoint AnyCell();
  TWarUnitType AnyKind();

  TStep AddUnit();
  TStep SelectNextTeam();
  TStep Place();
  TStep Command();
  TStep Shoot(IWarUnit& Unit);
  TRef<IWarUnit> AnyUnit();

  std::mt19937 FRandom;
  TUnitManager& FManager;
  int32_t FUnitsToAdd;
  bool FTeamZeroSelected = false;
  int32_t FPlacementsLeft;
  bool FPlacedAll = false;
  int32_t FTurnStepsLeft;
  int32_t FCommandsLeftInTurn = 0;
  int32_t FNextTeam = 1;
};
