// The two functions that every executable of ours exports by name for the player libraries
// ("GetReleaseVersion" and "GetUnits", declared in the player header), and the unit manager
// that "GetUnits" answers for.
#pragma once

class TUnitManager;

// The match driver names the unit manager of the match it plays. The manager pins itself for
// the whole run, so the pointer never dangles; it stays set after the match, which lets a
// player's "Finalize" still see the lists of the team that had the last turn.
void SetMatchUnitManager(TUnitManager* UnitManager);
// The unit manager of the match being played, or null before the first.
TUnitManager* MatchUnitManager();
