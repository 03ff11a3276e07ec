// The match driver: plays one whole match between the libraries of the plug-in table, from the
// creation of the armies to the round count for the caption. It knows no window: the window
// disables its start button before it calls PlayMatch (nothing enables it again, so a program
// run plays one match), and afterwards writes Caption into its title unless it is empty.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "match/uLoader.h"
#include "model/uArmy.h"
#include "model/uUnitKinds.h"
#include "player_process/uPlayerSeat.h"

class TUnitManager;

constexpr int32_t RoundLimit = 1000;
constexpr std::chrono::milliseconds PlacementPause{1000};

// The count boxes' texts, in the order the armies are made: team 1's count of each kind of the
// army (soldiers, tanks, artillery), then team 2's.
using TArmyCounts = std::array<std::string, 2 * ArmyKindCount>;

// The boxes' texts that ask for Armies.
TArmyCounts ArmyCountTexts(const TArmies& Armies);

enum class TMatchOutcome {
  Finished,         // after some round only one team, or none, had living units
  RoundLimit,       // RoundLimit rounds were played
  PlacementFailed,  // an edge column had no room; no round was played, no player finalised
  Forfeit,          // a player's call did not come back properly; the match ended there
};

struct TMatchResult {
  TMatchOutcome Outcome;
  int32_t Rounds;       // rounds started: 1 to RoundLimit, or 0 when placement failed
  std::string Caption;  // "<Rounds> ходов"; empty when placement failed or a team forfeited
  // The fault that made the team forfeit, or one in "Finalize" after a result that stands.
  std::optional<TFault> Fault;
  std::vector<std::string> Players;  // the seats' file names, in team order
  // Decided when the last turn ends, before "Finalize", so that nothing a player does there
  // changes them: the winning team (0 for none), the living units of teams 1 and 2 (and of any
  // other team that has units), and the number of records in the action log.
  int32_t Winner = 0;
  std::map<int32_t, int32_t> Living;
  int32_t Records = 0;
};

using TSeats = std::vector<std::unique_ptr<TPlayerSeat>>;

// The seats of a match as loading leaves them; a library that faulted while it was loaded ends
// the match before the first entry point is called.
struct TSeating {
  TSeats Seats;
  std::optional<TFault> Fault;
};

struct TMatchHooks {
  // Fills the plug-in table that PlayMatch reads; the window's is LoadDlls into DLLList.
  std::function<void()> LoadPlayers;
  // The pause after placement, which gives the view time to show the armies arriving. Tests and
  // the headless runner set it empty: no pause.
  std::function<void(std::chrono::milliseconds)> Pause = [](std::chrono::milliseconds Duration) {
    std::this_thread::sleep_for(Duration);
  };
  // Told before each turn, so that a replay file can mark where the turn's records begin; the
  // headless runner sets it.
  std::function<void(int32_t Round, int32_t Team)> TurnBegins;
  // Told once the result is decided, before the players' "Finalize": whatever the rules write
  // from then on changes no result.
  std::function<void()> FinalizeBegins;
};

// Plays the match on UnitManager, whose field is handed to the players. Players is read after
// Hooks.LoadPlayers has run. Row r commands team r + 1; rows 0 and 1 are initialised, place and
// are finalised, every row takes a turn each round. A team without a row is placed by the host
// and never has a turn; a row without "PlaceUnits" has its army placed by the host.
// A count that is no integer raises EConvertError, and one above MaxArmyCount EArmyCountError,
// before any player is loaded, the units of the earlier counts staying in the roster. Whatever a
// player raises passes through, except in "Finalize": after the last round the result stands and
// the error becomes its fault. The result is decided before "Finalize" is called.
TMatchResult PlayMatch(TUnitManager& UnitManager, const TArmyCounts& Counts,
                       const std::vector<TDLLInfo>& Players, const TMatchHooks& Hooks);

// The same match with the seats that LoadSeats gives once the armies are made (LoadPlayers is
// not called). Seat r commands team r + 1. A seat's fault ends the match at once: its team
// forfeits. A fault in "Finalize" leaves the result as it was and is recorded beside it.
TMatchResult PlaySeats(TUnitManager& UnitManager, const TArmyCounts& Counts,
                       const std::function<TSeating()>& LoadSeats, const TMatchHooks& Hooks);
