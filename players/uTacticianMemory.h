// tactician's memory of the fog of war: where each enemy was last seen, kept from turn to turn
// until a look at that cell shows it gone or the enemy is known to have fallen, and when each
// cell was last in sight, which tells the scouts where to go.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "players/uPlayerKit.h"

struct TSighting {
  TPoint Cell;
  int32_t Health;
  TWarUnitType Kind;
  int32_t Turn;  // the team's turn in which it was seen there
};

struct TTacticianMemory {
  int32_t Turn = 0;
  // The keys only tell enemies apart; a unit is never called through a key from an earlier
  // turn, so no reference is kept.
  std::map<IEnemyWarUnit*, TSighting> Sightings;

  // Takes in what the team sees now, and forgets every sighting whose cell is in sight while
  // its enemy is not there.
  void Observe(const kit::TSnapshot& Snapshot, IWarField* Field) {
    MarkLooked(Snapshot, Field);
    for (const kit::TKnownUnit& Enemy : Snapshot.Enemies)
      Sightings[Enemy.Unit] = {Enemy.Cell, Enemy.Health, Enemy.Kind, Turn};
    for (auto It = Sightings.begin(); It != Sightings.end();) {
      const bool Gone = !IsSeen(Snapshot, It->first) && InSight(Snapshot, It->second.Cell);
      It = Gone ? Sightings.erase(It) : std::next(It);
    }
  }

  // The turn in which Cell was last in sight; -1 for never or outside the field.
  int32_t LastLooked(TPoint Cell) const {
    const size_t Index = size_t(Cell.X) * size_t(FWidth) + size_t(Cell.Y);
    if (Cell.X < 0 || Cell.Y < 0 || Cell.Y >= FWidth || Index >= FLastLooked.size()) return -1;
    return FLastLooked[Index];
  }

  // Forgets the enemies of Snapshot that have fallen since it was taken.
  void ForgetFallen(const kit::TSnapshot& Snapshot) {
    for (const kit::TKnownUnit& Enemy : Snapshot.Enemies)
      if (Enemy.Unit->GetHealth() <= 0) Sightings.erase(Enemy.Unit);
  }

 private:
  void MarkLooked(const kit::TSnapshot& Snapshot, IWarField* Field) {
    FWidth = Field->Width();
    FLastLooked.resize(size_t(Field->Height()) * size_t(FWidth), -1);
    for (int32_t X = 0; X < Field->Height(); ++X)
      for (int32_t Y = 0; Y < FWidth; ++Y)
        if (InSight(Snapshot, {X, Y})) FLastLooked[size_t(X) * size_t(FWidth) + size_t(Y)] = Turn;
  }

  static bool IsSeen(const kit::TSnapshot& Snapshot, IEnemyWarUnit* Unit) {
    for (const kit::TKnownUnit& Enemy : Snapshot.Enemies)
      if (Enemy.Unit == Unit) return true;
    return false;
  }
  static bool InSight(const kit::TSnapshot& Snapshot, TPoint Cell) {
    for (const kit::TKnownUnit& Own : Snapshot.Own)
      if (kit::Sees(Own.Kind, Own.Cell, Cell)) return true;
    return false;
  }

  int32_t FWidth = 0;
  std::vector<int32_t> FLastLooked;
};
