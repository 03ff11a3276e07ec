// What the sample players share: the field's geometry, the reach of sight and shots, and a
// team's snapshot of the units it knows, all worked out from the rules that the player header
// states. Like the players, it needs nothing but the player header.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <optional>
#include <vector>

#include "plugin_api/uInterface.h"

namespace kit {

constexpr std::array<TDirection, 4> Directions = {dRight, dLeft, dUp, dDown};

inline TPoint Step(TPoint Cell, TDirection Direction) {
  switch (Direction) {
    case dRight:
      return {Cell.X + 1, Cell.Y};
    case dLeft:
      return {Cell.X - 1, Cell.Y};
    case dUp:
      return {Cell.X, Cell.Y - 1};
    case dDown:
      return {Cell.X, Cell.Y + 1};
  }
  return Cell;
}

inline int32_t Distance(TPoint A, TPoint B) {
  return std::abs(A.X - B.X) + std::abs(A.Y - B.Y);
}

// How many cells a line shot covers; 0 for artillery, whose blast reaches any cell.
inline int32_t LineRange(TWarUnitType Kind) {
  return Kind == utSoldier ? 2 : Kind == utTank ? 3 : 0;
}

inline bool Sees(TWarUnitType Kind, TPoint From, TPoint Cell) {
  const int32_t DX = Cell.X - From.X, DY = Cell.Y - From.Y;
  if (std::abs(DX) > 2 || std::abs(DY) > 2) return false;
  const int32_t P = std::abs(DX * DY);
  return Kind == utSoldier ? P <= 1 : Kind == utTank ? P != 4 : P == 0;
}

// The direction from Shooter toward Target when they share a row or a column and differ.
inline std::optional<TDirection> LineDirection(TPoint Shooter, TPoint Target) {
  if (Shooter == Target) return std::nullopt;
  if (Shooter.Y == Target.Y) return Target.X > Shooter.X ? dRight : dLeft;
  if (Shooter.X == Target.X) return Target.Y > Shooter.Y ? dDown : dUp;
  return std::nullopt;
}

inline bool IsEnterable(IWarField* Field, TPoint Cell) {
  const TTerrain Terrain = Field->Terrain(Cell.X, Cell.Y);
  return Terrain == tField || Terrain == tForest;
}

// The column the other team deploys on.
inline int32_t EnemyEdge(int32_t Team, IWarField* Field) {
  return Team == 1 ? Field->Height() - 1 : 0;
}

inline int32_t OwnEdge(int32_t Team, IWarField* Field) {
  return EnemyEdge(3 - Team, Field);
}

struct TKnownUnit {
  IEnemyWarUnit* Unit;
  TPoint Cell;
  int32_t Health;
  TWarUnitType Kind;
};

// What a team knows at one moment of its turn: its living units and the enemies in sight, each
// enemy once however many of its units see it.
class TSnapshot {
 public:
  TSnapshot(const IWarUnitList* YourUnits, const IEnemyUnitList* EnemyUnits) {
    for (int32_t I = 0; I < YourUnits->Count(); ++I) {
      IWarUnit* Unit = YourUnits->Item(I);
      if (Unit && Unit->Health() > 0)
        Own.push_back({Unit, Unit->GetCoordinate(), Unit->Health(), Unit->UnitType()});
    }
    for (int32_t I = 0; I < EnemyUnits->Count(); ++I) {
      IEnemyWarUnit* Unit = EnemyUnits->Item(I);
      if (!Unit || IsKnown(Unit) || Unit->GetHealth() <= 0) continue;
      Enemies.push_back({Unit, Unit->GetCoordinate(), Unit->GetHealth(), Unit->GetUnitType()});
    }
  }

  const TKnownUnit* At(TPoint Cell) const {
    for (const auto* List : {&Own, &Enemies})
      for (const TKnownUnit& Known : *List)
        if (Known.Cell == Cell) return &Known;
    return nullptr;
  }

  bool IsOwn(const TKnownUnit* Known) const {
    return Known && Known >= Own.data() && Known < Own.data() + Own.size();
  }

  // The first known living unit that a line shot from Shooter toward Target would strike.
  const TKnownUnit* FirstStruck(TPoint Shooter, TPoint Target, int32_t Range) const {
    const std::optional<TDirection> Direction = LineDirection(Shooter, Target);
    if (!Direction) return nullptr;
    TPoint Cell = Shooter;
    for (int32_t I = 0; I < Range; ++I) {
      Cell = Step(Cell, *Direction);
      if (const TKnownUnit* Known = At(Cell)) return Known;
    }
    return nullptr;
  }

  std::vector<TKnownUnit> Own;
  std::vector<TKnownUnit> Enemies;

 private:
  bool IsKnown(IEnemyWarUnit* Unit) const {
    for (const TKnownUnit& Known : Enemies)
      if (Known.Unit == Unit) return true;
    return false;
  }
};

// Steps from every cell to the nearest goal, walking around lakes and known units; -1 where no
// goal can be reached. Goals may hold a unit: it is the cells around them that matter.
class TDistanceMap {
 public:
  TDistanceMap(IWarField* Field, const TSnapshot& Snapshot, const std::vector<TPoint>& Goals)
      : FHeight(Field->Height()), FWidth(Field->Width()), FSteps(size_t(FHeight * FWidth), -1) {
    std::deque<TPoint> Queue;
    for (TPoint Goal : Goals)
      if (Inside(Goal) && Steps(Goal) < 0) {
        Slot(Goal) = 0;
        Queue.push_back(Goal);
      }
    while (!Queue.empty()) {
      const TPoint Cell = Queue.front();
      Queue.pop_front();
      for (TDirection Direction : Directions) {
        const TPoint Next = Step(Cell, Direction);
        if (!Inside(Next) || Steps(Next) >= 0 || !IsEnterable(Field, Next)) continue;
        // Units block the way, but a unit's own cell is where its path starts.
        if (Snapshot.At(Next) && !IsStart(Snapshot, Next)) continue;
        Slot(Next) = Steps(Cell) + 1;
        Queue.push_back(Next);
      }
    }
  }

  int32_t Steps(TPoint Cell) const { return Inside(Cell) ? FSteps[Index(Cell)] : -1; }

  // The step that brings a unit on From nearer to a goal, if there is one.
  std::optional<TDirection> Toward(TPoint From, const TSnapshot& Snapshot) const {
    const int32_t Here = Steps(From);
    std::optional<TDirection> Best;
    int32_t BestSteps = Here;
    for (TDirection Direction : Directions) {
      const TPoint Next = Step(From, Direction);
      const int32_t There = Steps(Next);
      if (There < 0 || Snapshot.At(Next) || (BestSteps >= 0 && There >= BestSteps)) continue;
      Best = Direction;
      BestSteps = There;
    }
    return Best;
  }

 private:
  static bool IsStart(const TSnapshot& Snapshot, TPoint Cell) {
    const TKnownUnit* Known = Snapshot.At(Cell);
    return Snapshot.IsOwn(Known);
  }
  bool Inside(TPoint Cell) const {
    return Cell.X >= 0 && Cell.X < FHeight && Cell.Y >= 0 && Cell.Y < FWidth;
  }
  size_t Index(TPoint Cell) const { return size_t(Cell.X * FWidth + Cell.Y); }
  int32_t& Slot(TPoint Cell) { return FSteps[Index(Cell)]; }

  int32_t FHeight;
  int32_t FWidth;
  std::vector<int32_t> FSteps;
};

// The cells from which a unit of that kind could fire a line shot at Target: its row and column
// within the kind's range.
inline std::vector<TPoint> FiringCells(TWarUnitType Kind, TPoint Target) {
  std::vector<TPoint> Cells;
  for (TDirection Direction : Directions) {
    TPoint Cell = Target;
    for (int32_t I = 0; I < LineRange(Kind); ++I)
      Cells.push_back(Cell = Step(Cell, Direction));
  }
  return Cells;
}

}  // namespace kit
