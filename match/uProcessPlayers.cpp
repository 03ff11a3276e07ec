#include "match/uProcessPlayers.h"

#include "match/uHostExports.h"
#include "protocol/uProtocolSeat.h"

namespace {

// Seats what launching the next team's player found; answers false when the loading must stop.
// Name is how reports name the player: a library's file name, a protocol player's "cmd:" text.
template <class TAnyLaunch>
bool Seat(TSeating& Seating, TAnyLaunch Launch, const std::string& Name, bool Named,
          const TLoaderHooks& Hooks) {
  const int32_t Team = int32_t(Seating.Seats.size()) + 1;
  if (Launch.Fault) {
    Seating.Fault = TFault{Team, Name, TEntry::Load, 0, std::move(*Launch.Fault)};
    return false;
  }
  if (Launch.Outdated) {
    if (Hooks.ShowMessage) Hooks.ShowMessage(OutdatedMessage(Name));
    if (Hooks.RequestEnd) Hooks.RequestEnd();
  }
  if (Launch.Seat) {
    Seating.Seats.push_back(std::move(Launch.Seat));
  } else if (Named) {
    // A file named for a team that cannot play loses the match for that team; a tournament
    // goes on with its other matches.
    Seating.Fault = TFault{Team, Name, TEntry::Load, 0, "cannot serve: " + Launch.Refusal};
    return false;
  }
  return true;
}

// Launches a library, or a protocol player named "cmd:PROGRAM ARGS...", as the next team.
bool Seat(TSeating& Seating, const TProcessOptions& Options, const std::filesystem::path& Player,
          bool Named, const TLoaderHooks& Hooks) {
  const int32_t Team = int32_t(Seating.Seats.size()) + 1;
  const bool Command = IsCommandPlayer(Player.string());
  const std::string Name = Command ? Player.string() : Player.filename().string();
  // What starting a player raises was met while starting that player: its team's fault.
  try {
    if (Command)
      return Seat(Seating,
                  LaunchProtocolPlayer(Options, Player.string(), Team, *MatchUnitManager()), Name,
                  Named, Hooks);
    return Seat(Seating, LaunchPlayer(Options, Player, Team), Name, Named, Hooks);
  } catch (const std::exception& Error) {
    Seating.Fault = TFault{Team, Name, TEntry::Load, 0, Error.what()};
    return false;
  }
}

}  // namespace

TSeating LoadProcessSeats(const TProcessOptions& Options, const std::filesystem::path& Folder,
                          const std::vector<std::filesystem::path>& Files,
                          const TLoaderHooks& Hooks) {
  TSeating Seating;
  if (Files.empty()) {
    for (const std::string& Name : LibraryNames(Folder))
      if (!Seat(Seating, Options, Folder / Name, false, Hooks)) break;
  } else {
    for (const std::filesystem::path& File : Files)
      if (!Seat(Seating, Options,
                IsCommandPlayer(File.string()) ? File : std::filesystem::absolute(File), true,
                Hooks))
        break;
  }
  return Seating;
}
