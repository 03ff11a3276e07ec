#include "match/uProcessPlayers.h"

#include "match/uHostExports.h"
#include "protocol/uProtocolSeat.h"

namespace {

// Seats what launching the next team's player found; answers false when the loading must stop.
// Name is how reports name the player: a library's file name, a protocol player's "cmd:" text.
template <class TAnyLaunch>
bool Seat(TSeating& Seating, TAnyLaunch Launch, const std::filesystem::path& Library,
          const std::string& Name, bool Named, const TLoaderHooks& Hooks) {
  const int32_t Team = int32_t(Seating.Seats.size()) + 1;
  if (Launch.Fault) {
    Seating.Fault = TFault{Team, Name, TEntry::Load, 0, std::move(*Launch.Fault)};
    return false;
  }
  if (Launch.Outdated) {
    if (Hooks.ShowMessage) Hooks.ShowMessage(OutdatedMessage(Name));
    if (Hooks.RequestEnd) Hooks.RequestEnd();
  }
  if (Launch.Seat)
    Seating.Seats.push_back(std::move(Launch.Seat));
  else if (Named)
    throw EPlayerRefused("player file '" + Library.string() + "' cannot serve: " + Launch.Refusal);
  return true;
}

// Launches a library, or a protocol player named "cmd:PROGRAM ARGS...", as the next team.
bool Seat(TSeating& Seating, const TProcessOptions& Options, const std::filesystem::path& Player,
          bool Named, const TLoaderHooks& Hooks) {
  const int32_t Team = int32_t(Seating.Seats.size()) + 1;
  if (IsCommandPlayer(Player.string()))
    return Seat(Seating, LaunchProtocolPlayer(Options, Player.string(), Team, *MatchUnitManager()),
                Player, Player.string(), Named, Hooks);
  return Seat(Seating, LaunchPlayer(Options, Player, Team), Player, Player.filename().string(),
              Named, Hooks);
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
