// The host's own vocabulary, shared by the model, the rules and the display: damage lists, the
// action-log record, and the interfaces of units, the unit manager and shooting methods. Players
// never see this file.
#pragma once

#include <cstdint>
#include <vector>

#include "model/uRefCounted.h"
#include "model/uRefusal.h"
#include "plugin_api/uInterface.h"

// How the entries of one damage list are applied.
enum TDamageType : uint8_t {
  dtConsecutive = 0,   // a path outward from the shooter: only the first living unit is hurt
  dtSimultaneous = 1,  // every entry is applied
};

// One hit on one cell.
struct TDamage {
  TPoint Coordinate;       // the cell hit; may lie outside the field
  int32_t Damage;          // health points lost before the cell's cover is taken off (2 or 3)
  TDamageType DamageType;  // the same for every entry of one list
};

// The cells a shot hits, in the order they are tried. Empty: the target is not valid.
using TDamageList = std::vector<TDamage>;

// The kind of an action-log record.
enum TActionType : uint8_t {
  atAdd = 0,
  atMove = 1,
  atShoot = 2,
  atTakeDamage = 3,
  atDie = 4,
  atExplosion = 5,
};

class IInternalWarUnit;

// One step of the battle as the replay shows it.
struct TAction {
  TActionType ActionType;
  TPoint BeginPoint;  // where it starts (cells): the unit's cell, the shooter's, a blast's corner
  TPoint EndPoint;    // where it ends (cells): the cell entered, the first cell shot, a corner
  TRef<IInternalWarUnit> FUnit;  // the unit concerned; the record keeps it alive
  int32_t Health;                // a health value taken when the record was made; may be 0 or below
};

class IUnitManager;
class TTurnClock;
struct TTeamClock;

// The host's full view of a unit: the player's interface plus the operations through which the
// rules drive it. None of these are masked.
class IInternalWarUnit : public IWarUnit {
 public:
  virtual void SetUnitManager(IUnitManager* UnitManager) = 0;
  // Joins the match's clock as roster entry Index, one of the units of team clock TeamClock:
  // from then on the unit reads its view team, lit flag and readiness from the clock and
  // reports its death to it (see uTurnClock.h). Both clocks outlive the unit's match.
  virtual void SetTurnClock(TTurnClock* Clock, TTeamClock* TeamClock, int32_t Index) = 0;
  // The unit's entry in its manager's roster; -1 before it is enlisted.
  virtual int32_t RosterIndex() = 0;
  virtual void SetCoordinate(TPoint Coordinate) = 0;
  // Starts the unit's team's turn: usReady and the kind's move points.
  virtual void SetReady() = 0;
  virtual void SetMovePoints(int32_t MovePoints) = 0;
  // Tells the unit whose turn it is; a unit of another team loses its lit flag.
  virtual void SetCurrentTeam(int32_t Team) = 0;
  virtual bool IsDead() = 0;
  virtual void SetIsDead(bool IsDead) = 0;
  virtual bool IsVisible() = 0;
  virtual void SetIsVisible(bool IsVisible) = 0;
  // Takes Amount off the health; the unit is dead from the moment its health is 0 or below.
  virtual void TakeDamage(int32_t Amount) = 0;
  virtual TPoint Coordinate() = 0;
  virtual void SetIsPlaced(bool IsPlaced) = 0;
  // Why the unit's last command (Place, Move or Shoot) was refused; rfNone when it was carried
  // out. The unit records its own checks, the unit manager records its own with SetRefusal.
  virtual TRefusal Refusal() = 0;
  virtual void SetRefusal(TRefusal Refusal) = 0;

 protected:
  ~IInternalWarUnit() = default;
};

// The rules engine as the units reach it. Lookups answer a borrowed pointer (units live for the
// whole run), or null.
class IUnitManager : public IInterface {
 public:
  virtual IInternalWarUnit* GetUnitByCoord(int32_t X, int32_t Y) = 0;
  virtual IInternalWarUnit* GetUnitByCoord(TPoint Coordinate) = 0;
  virtual bool MoveUnit(IInternalWarUnit* WarUnit, TDirection Direction) = 0;
  virtual bool ReleaseShot(IInternalWarUnit* WarUnit, const TDamageList& DamageList) = 0;
  virtual bool PlaceUnit(IInternalWarUnit* WarUnit, TPoint Coordinate) = 0;

 protected:
  ~IUnitManager() = default;
};

// A damage pattern: which cells a shot from ShooterPoint at TargetPoint hits, and how hard.
class IShootingMethod : public IInterface {
 public:
  virtual TDamageList Shoot(TPoint ShooterPoint, TPoint TargetPoint) = 0;

 protected:
  ~IShootingMethod() = default;
};
