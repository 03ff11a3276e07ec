// The turn as every unit of one match reads it. Starting a team's turn, switching teams and
// lighting what a team's look saw each change only this clock, whatever the size of the armies;
// every enlisted unit works out its view team, its lit flag and its readiness from it when it is
// asked, and reports its death to it, so that the rules' idle turn costs the same for one unit
// as for a thousand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A set of units named by their places in the roster. The first 64 places are one word, so
// that a turn of a match of up to 64 units combines sets in a few instructions; larger rosters
// go on in further words.
class TRosterSet {
 public:
  bool Has(int32_t Index) const;
  void Set(int32_t Index, bool In);
  void Clear() {
    FFirst = 0;
    FMore.clear();
  }
  // Keeps only the units that Other holds too.
  void KeepOnly(const TRosterSet& Other) {
    FFirst &= Other.FFirst;
    if (!FMore.empty()) KeepOnlyMore(Other);
  }
  // Adds every unit of Other.
  void Add(const TRosterSet& Other) {
    FFirst |= Other.FFirst;
    if (!Other.FMore.empty()) AddMore(Other);
  }

 private:
  void KeepOnlyMore(const TRosterSet& Other);
  void AddMore(const TRosterSet& Other);

  uint64_t FFirst = 0;
  std::vector<uint64_t> FMore;
};

// One team's part of the clock.
struct TTeamClock {
  // The turns the team has begun: a unit readied at an earlier count is ready again.
  uint64_t Turns = 0;
  // The team's units that are not dead, unplaced ones included.
  int32_t Living = 0;
  TRosterSet Members;
};

class TTurnClock {
 public:
  // --- Whose turn ---
  // The team through whose eyes every enlisted unit is looked at (0: none).
  int32_t Team() const { return FTeam; }
  // The team switches so far: a unit told its view team during the current one keeps it.
  uint64_t Switches() const { return FSwitches; }
  // The team switch: Team's units, Members of Clock, keep their lit flags; all others lose them.
  void Switch(int32_t Team, const TTeamClock& Clock) {
    FTeam = Team;
    ++FSwitches;
    FLit.KeepOnly(Clock.Members);
  }

  // --- Lit flags, by roster place ---
  bool IsLit(int32_t Index) const { return FLit.Has(Index); }
  void SetLit(int32_t Index, bool Lit) { FLit.Set(Index, Lit); }
  void Light(const TRosterSet& Units) { FLit.Add(Units); }

  // --- The living ---
  // Enters unit Index of Clock's team, alive or dead.
  void Enlist(TTeamClock& Clock, int32_t Index, bool Living);
  // A unit of Clock's team died (Change -1) or came back to life (+1).
  void LivingChanged(TTeamClock& Clock, int32_t Change);
  // The number of teams with living units.
  int32_t TeamsAlive() const { return FTeamsAlive; }

  // --- What a team can see ---
  // Counts every change that can change a team's look: a unit added, placed, moved or killed.
  // A look taken at the current version is still true.
  uint64_t WorldVersion() const { return FWorldVersion; }
  void WorldChanged() { ++FWorldVersion; }

 private:
  int32_t FTeam = 0;
  uint64_t FSwitches = 0;
  TRosterSet FLit;
  int32_t FTeamsAlive = 0;
  uint64_t FWorldVersion = 1;
};
