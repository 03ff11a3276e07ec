// The rules engine: owns every unit, checks and carries out placement, moves and shots, applies
// damage, keeps the current team's view of the enemy, decides the end of the game, and writes
// every change to the action log.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "model/uActionLog.h"
#include "model/uInterfaces.h"
#include "model/uTurnClock.h"
#include "model/uWarField.h"
#include "rules/uTeamView.h"
#include "rules/uUnitList.h"

using TInternalUnitList = TUnitList<IInternalWarUnit>;
using TEnemyUnitList = TUnitList<IEnemyWarUnit>;

class TUnitManager final : public TInterfacedObject<IUnitManager> {
 public:
  explicit TUnitManager(TWarField* WarField);

  // --- Roster and placement ---
  // Adds a unit standing on Coordinate from the start; no edge rule. False when the cell is off
  // the field, a lake or held by a living unit, or UnitType names no kind.
  bool AddUnit(TWarUnitType UnitType, TPoint Coordinate, int32_t TeamNumber);
  // Adds an unplaced unit; it enters the log when it is placed. False only for a UnitType that
  // names no kind.
  bool AddUnit(TWarUnitType UnitType, int32_t TeamNumber);
  // The living unit on the cell, or null. Dead units are never answered.
  IInternalWarUnit* GetUnitByCoord(int32_t X, int32_t Y) override;
  IInternalWarUnit* GetUnitByCoord(TPoint Coordinate) override;
  // The roster itself: every unit ever added, in order, dead ones included.
  const TInternalUnitList& GetUnitsList() const { return FUnitsList; }
  // Puts an unplaced unit on a free cell of its team's edge column.
  bool PlaceUnit(IInternalWarUnit* WarUnit, TPoint Coordinate) override;
  // Places every unit still unplaced on the lowest free cell of its edge column, in roster order.
  // False at the first unit that finds no cell; the units after it stay unplaced.
  bool PlaceUnits();

  // --- Moves, shots and damage ---
  bool MoveUnit(IInternalWarUnit* WarUnit, TDirection Direction) override;
  // Applies a shot's damage list and logs it; false, with nothing logged, for an empty list.
  bool ReleaseShot(IInternalWarUnit* WarUnit, const TDamageList& DamageList) override;

  // --- Turns, fog of war and game end ---
  // Starts team Team's turn (0 selects no team): its units are readied, then the team switch.
  void SetTeamTurn(int32_t Team);
  int32_t CurrentTeam() const { return FCurrentTeam; }
  // The team switch: every unit learns the viewer, the team's list is refilled, the view refreshed.
  void SetCurrentTeam(int32_t Value);
  // Team Team's units in roster order, dead ones included: each team's own list object, which
  // never holds another team's units. The current team's list is refilled only by the team
  // switch; another team's is brought up to date by this call.
  const TWarUnitList& GetTeamUnitsList(int32_t Team);
  // The enemies the current team sees, refreshed first; the same list object on every call.
  // Team is not consulted.
  const TEnemyUnitList& GetVisibleUnitsList(int32_t Team);
  // True when the living units (unplaced ones count) all belong to one team, or none is alive.
  bool GameOver() const { return FClock.TeamsAlive() <= 1; }

  // The action log: every change the rules make, in order. Only the unit manager appends; the
  // live view and the replay file read it.
  const TActionList& ActionsList() const { return FActionsList; }
  TWarField* WarField() const { return FWarField; }

 private:
  void Enlist(IInternalWarUnit* Unit);
  // The manager's checks of each command, in the order the rules make them; rfNone when the
  // command may be carried out. The command records the answer on the unit with Admit.
  TRefusal CellRefusal(TPoint Coordinate);
  TRefusal PlacementRefusal(IInternalWarUnit* WarUnit, TPoint Coordinate);
  TRefusal MoveRefusal(IInternalWarUnit* WarUnit, TDirection Direction, TPoint& To);
  TRefusal ShotRefusal(IInternalWarUnit* WarUnit, const TDamageList& DamageList);
  static bool Admit(IInternalWarUnit* WarUnit, TRefusal Refusal);
  int32_t EdgeColumn(int32_t Team) const;
  bool DamageCell(TPoint Cell, int32_t Amount);
  // The fog of war. A look taken at the clock's current world version is still true.
  void WorldChanged() { FClock.WorldChanged(); }
  TTeamView& ViewOf(int32_t Team) {
    if (Team >= 0 && Team < NumberedViews && FTeamViews[size_t(Team)])
      return *FTeamViews[size_t(Team)];
    return FirstViewOf(Team);
  }
  // The view of a team that has none at its number yet, or of a team beyond the numbered ones.
  TTeamView& FirstViewOf(int32_t Team);
  void SwitchTo(TTeamView& View);
  // Brings the team's list up to date with the roster.
  void FillUnits(TTeamView& View) {
    if (View.UnitsFromRoster != FUnitsList.Count()) RefillUnits(View);
  }
  void RefillUnits(TTeamView& View);
  void UpdateVisibility();
  void Look();
  void LookAround(IInternalWarUnit* Viewer, TTeamView& View);
  void LightSightings();
  void Log(TActionType ActionType, TPoint BeginPoint, TPoint EndPoint, IInternalWarUnit* Unit,
           int32_t Health);

  // The occupancy grid: the living unit on each cell of the field, kept by placement, moves and
  // deaths, so that a lookup answers what a scan of the roster would without the scan.
  IInternalWarUnit** OccupantSlot(TPoint Coordinate);
  void Occupy(TPoint Coordinate, IInternalWarUnit* Unit);
  void Vacate(TPoint Coordinate, IInternalWarUnit* Unit);
  IInternalWarUnit* ScanRoster(TPoint Coordinate) const;

  TInternalUnitList FUnitsList;
  TActionList FActionsList;
  TWarField* FWarField;
  int32_t FCurrentTeam = 0;
  // Every team's view: teams 0 to NumberedViews - 1 at their own number, made at first use (a
  // turn finds its team's at once); any other team's after them, in the order of first use.
  static constexpr int32_t NumberedViews = 4;
  std::vector<std::unique_ptr<TTeamView>> FTeamViews =
      std::vector<std::unique_ptr<TTeamView>>(NumberedViews);
  // The current team's view; its Units are the current team's units.
  TTeamView* FCurrentView;
  TEnemyUnitList FEnemyVisibleUnits;
  // Whose turn it is, each team's turns and living units, and the lit flags, for every unit of
  // the roster at once.
  TTurnClock FClock;
  std::vector<IInternalWarUnit*> FOccupants;
  // Units whose cell lies off the field: the unplaced ones, waiting at (-1, -1).
  int32_t FUnitsOffField = 0;
};
