#include "match/uProcessPlayers.h"

#include "match/uHostExports.h"
#include "protocol/uProtocolSeat.h"

#include <functional>
#include <memory>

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

// A player started as the next team, to be seated once its library or program has loaded.
using TPendingSeat = std::function<bool(TSeating&)>;

// Starts a library, or a protocol player named "cmd:PROGRAM ARGS...", as team Team.
TPendingSeat Start(const TProcessOptions& Options, const std::filesystem::path& Player,
                   int32_t Team, bool Named, const TLoaderHooks& Hooks) {
  if (IsCommandPlayer(Player.string())) {
    auto Started = std::make_shared<TStartedProtocolPlayer>(
        StartProtocolPlayer(Options, Player.string(), Team, *MatchUnitManager()));
    return [=, &Hooks](TSeating& Seating) {
      return Seat(Seating, FinishProtocolLaunch(std::move(*Started)), Player, Player.string(),
                  Named, Hooks);
    };
  }
  auto Started = std::make_shared<TStartedPlayer>(StartPlayer(Options, Player, Team));
  return [=, &Hooks](TSeating& Seating) {
    return Seat(Seating, FinishLaunch(std::move(*Started)), Player, Player.filename().string(),
                Named, Hooks);
  };
}

}  // namespace

TSeating LoadProcessSeats(const TProcessOptions& Options, const std::filesystem::path& Folder,
                          const std::vector<std::filesystem::path>& Files,
                          const TLoaderHooks& Hooks) {
  TSeating Seating;
  if (Files.empty()) {
    // A library of the folder that cannot serve is passed over, so the next one's team is known
    // only once this one has loaded.
    for (const std::string& Name : LibraryNames(Folder))
      if (!Start(Options, Folder / Name, int32_t(Seating.Seats.size()) + 1, false, Hooks)(Seating))
        break;
    return Seating;
  }
  // Named players all serve or are refused: each one's team is known, so they all start at once.
  std::vector<TPendingSeat> Pending;
  for (const std::filesystem::path& File : Files)
    Pending.push_back(Start(Options,
                            IsCommandPlayer(File.string()) ? File : std::filesystem::absolute(File),
                            int32_t(Pending.size()) + 1, true, Hooks));
  for (const TPendingSeat& Each : Pending)
    if (!Each(Seating)) break;
  return Seating;
}
