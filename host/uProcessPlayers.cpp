/*
 * Starts the players one after another and collects them in team order, from the named files or
 * else from a folder's libraries, until the list ends or a fault while loading stops it.
 */
#include "host/uProcessPlayers.h"

namespace {

// Launches one library as the next team; answers false when the loading must stop.
bool Seat(TSeating& Seating, const TProcessOptions& Options, const std::filesystem::path& Library,
          bool Named, const TLoaderHooks& Hooks) {
  // The number comes from the seats filled so far, so a folder library that is passed over uses up
  // none: if the first of two is refused, the second becomes team 1.
  const int32_t Team = int32_t(Seating.Seats.size()) + 1;
  TLaunch Launch = LaunchPlayer(Options, Library, Team);
  if (Launch.Fault) {
    Seating.Fault =
        TFault{Team, Library.filename().string(), TEntry::Load, 0, std::move(*Launch.Fault)};
    return false;
  }
  // An outdated player causes the message and the request to end, but does not stop the loading
  // here.
  if (Launch.Outdated) {
    if (Hooks.ShowMessage) Hooks.ShowMessage(OutdatedMessage(Library.filename().string()));
    if (Hooks.RequestEnd) Hooks.RequestEnd();
  }
  if (Launch.Seat)
    Seating.Seats.push_back(std::move(Launch.Seat));
  else if (Named)
    throw EPlayerRefused("player file '" + Library.string() + "' cannot serve: " + Launch.Refusal);
  return true;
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
      if (!Seat(Seating, Options, std::filesystem::absolute(File), true, Hooks)) break;
  }
  return Seating;
}
