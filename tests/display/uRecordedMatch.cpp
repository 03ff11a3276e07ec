/*
 * Plays one match on the caller's manager; Players stays empty until the LoadPlayers hook runs and
 * fills that same vector.
 */
#include "tests/display/uRecordedMatch.h"

TMatchResult PlayRecordedMatch(TUnitManager& Manager) {
  std::vector<TDLLInfo> Players;
  TMatchHooks Hooks;
  Hooks.LoadPlayers = [&Players] {
    LoadDllFiles(Players, {ARENA_PLAYERS_DIR "/tactician.dll", ARENA_PLAYERS_DIR "/rusher.dll"},
                 TLoaderHooks{});
  };
  Hooks.Pause = nullptr;
  return PlayMatch(Manager, {"4", "1", "2", "4", "1", "2"}, Players, Hooks);
}
