// A soldier, tank or artillery piece. One class holds the state and the behaviour; the kinds
// differ only in their numbers and their shooting method.
#pragma once

#include <atomic>
#include <cstdint>

#include "model/uInterfaces.h"

class TWarUnit : public TInterfacedObject<IInternalWarUnit> {
 public:
  int32_t QueryInterface(const TGUID& IID, void** Obj) override;

  // What any team may ask; masked while the team whose turn it is neither owns nor sees the unit.
  TPoint GetCoordinate() override;
  int32_t GetHealth() override;
  TWarUnitType GetUnitType() override;

  // Commands and queries of the owning team.
  bool Place(TPoint Coordinate) override;
  bool Move(TDirection Direction) override;
  bool Shoot(int32_t X, int32_t Y) override { return Shoot(TPoint{X, Y}); }
  bool Shoot(TPoint Coordinate);
  int32_t MovePoints() override;
  int32_t ShotPower() override { return FShotPower; }
  TUnitState UnitState() override {
    Settle();
    return FUnitState;
  }
  int32_t Team() override { return FTeamNumber; }
  int32_t Health() override { return FHealth.load(std::memory_order_acquire); }
  TWarUnitType UnitType() override { return FUnitType; }
  bool IsPlaced() override { return FIsPlaced; }

  // Driven by the rules.
  void SetUnitManager(IUnitManager* UnitManager) override;
  void SetTurnClock(TTurnClock* Clock, TTeamClock* TeamClock, int32_t Index) override;
  int32_t RosterIndex() override { return FRosterIndex; }
  void SetCoordinate(TPoint Coordinate) override;
  void SetReady() override;
  void SetMovePoints(int32_t MovePoints) override;
  void SetCurrentTeam(int32_t Team) override;
  bool IsDead() override { return FIsDead; }
  void SetIsDead(bool IsDead) override { MarkDead(IsDead); }
  bool IsVisible() override;
  void SetIsVisible(bool IsVisible) override;
  void TakeDamage(int32_t Amount) override;
  TPoint Coordinate() override { return FCoordinate.load(std::memory_order_acquire); }
  void SetIsPlaced(bool IsPlaced) override { FIsPlaced = IsPlaced; }
  TRefusal Refusal() override { return FRefusal; }
  void SetRefusal(TRefusal Refusal) override { FRefusal = Refusal; }

 protected:
  // An unplaced unit, at (-1, -1).
  explicit TWarUnit(int32_t TeamNumber);
  // A unit standing on (X, Y) from the start.
  TWarUnit(int32_t X, int32_t Y, int32_t TeamNumber);

  // The kind's numbers, set by each kind's constructor before it calls SetReady.
  void SetKind(TWarUnitType UnitType, int32_t Health, TRef<IShootingMethod> ShootingMethod);

  // The view team the unit was told itself; the clock's decides from the next team switch on.
  int32_t FCurrentTeam = 0;
  bool FIsDead = false;
  TWarUnitType FUnitType = utError;
  int32_t FMovePoints = 0;
  // The display reads the health and the cell from its own thread while the match changes them.
  std::atomic<int32_t> FHealth{0};
  int32_t FTeamNumber = 0;
  TRef<IShootingMethod> FShootingMethod;

 private:
  // Hidden from the team whose turn it is.
  bool IsMasked() { return ViewTeam() != FTeamNumber && !IsVisible(); }
  int32_t ViewTeam() const;
  // Readies the unit when its team has begun a turn since it was last readied, so that state
  // and move points read what the start of that turn made of them.
  void Settle();
  void MarkDead(bool IsDead);

  // The unit's own checks of each command, in the order the rules make them. The unit manager
  // checks the rest when it is asked.
  TRefusal PlaceRefusal() const;
  TRefusal MoveRefusal() const;
  TRefusal ShootRefusal() const;
  // Records the outcome of the unit's own checks; true when they let the command go on.
  bool Admit(TRefusal Refusal) {
    FRefusal = Refusal;
    return Refusal == rfNone;
  }

  int32_t FShotPower = 0;
  std::atomic<TPoint> FCoordinate{TPoint{-1, -1}};
  TRef<IUnitManager> FUnitManager;
  TUnitState FUnitState = usReady;
  // The lit flag while the unit is not enlisted; then the clock holds it.
  bool FIsVisible = false;
  // The match's clock once the unit is enlisted, else null, and the unit's entry in it.
  TTurnClock* FClock = nullptr;
  TTeamClock* FTeamClock = nullptr;
  int32_t FRosterIndex = -1;
  // The clock's switch during which the unit was told FCurrentTeam.
  uint64_t FViewToldAt = 0;
  // The team's turns when FUnitState and FMovePoints were last readied.
  uint64_t FReadiedAt = 0;
  bool FIsPlaced = false;
  TRefusal FRefusal = rfNone;
};
