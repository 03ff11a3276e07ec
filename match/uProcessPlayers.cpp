#include "match/uProcessPlayers.h"

#include "match/uHostExports.h"
#include "protocol/uProtocolSeat.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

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

// A player started as the next team, to be seated once its library or program has loaded.
using TPendingSeat = std::function<bool(TSeating&)>;

// Runs Step, which seats the player of Team; what it raises was met while starting that player,
// and is its team's fault.
bool Guarded(TSeating& Seating, int32_t Team, const std::string& Name,
             const std::function<bool()>& Step) {
  try {
    return Step();
  } catch (const std::exception& Error) {
    Seating.Fault = TFault{Team, Name, TEntry::Load, 0, Error.what()};
    return false;
  }
}

// The libraries' players of one loading, prepared one by one and started all at once when the
// first of them is awaited: the warm process then starts a match's players in one exchange.
class TLibraryStarts {
 public:
  void Add(TStartedPlayer* Player) { FPlayers.push_back(Player); }
  void Start() { StartPlayers(std::exchange(FPlayers, {})); }

 private:
  std::vector<TStartedPlayer*> FPlayers;
};

// Prepares a library, or starts a protocol player named "cmd:PROGRAM ARGS...", as team Team.
TPendingSeat Start(const TProcessOptions& Options, const std::filesystem::path& Player,
                   int32_t Team, bool Named, const TLoaderHooks& Hooks,
                   const std::shared_ptr<TLibraryStarts>& Libraries) {
  const bool Command = IsCommandPlayer(Player.string());
  const std::string Name = Command ? Player.string() : Player.filename().string();
  try {
    if (Command) {
      auto Started = std::make_shared<TStartedProtocolPlayer>(
          StartProtocolPlayer(Options, Player.string(), Team, *MatchUnitManager()));
      return [=, &Hooks](TSeating& Seating) {
        return Guarded(Seating, Team, Name, [&] {
          return Seat(Seating, FinishProtocolLaunch(std::move(*Started)), Name, Named, Hooks);
        });
      };
    }
    auto Started = std::make_shared<TStartedPlayer>(PreparePlayer(Options, Player, Team));
    Libraries->Add(Started.get());
    return [=, &Hooks](TSeating& Seating) {
      return Guarded(Seating, Team, Name, [&] {
        Libraries->Start();
        return Seat(Seating, FinishLaunch(std::move(*Started)), Name, Named, Hooks);
      });
    };
  } catch (const std::exception& Error) {
    const std::string Reason = Error.what();
    return [=](TSeating& Seating) {
      Seating.Fault = TFault{Team, Name, TEntry::Load, 0, Reason};
      return false;
    };
  }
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
      if (!Start(Options, Folder / Name, int32_t(Seating.Seats.size()) + 1, false, Hooks,
                 std::make_shared<TLibraryStarts>())(Seating))
        break;
    return Seating;
  }
  // A named player that cannot serve loses for its team: each one's team is known, so all start
  // at once.
  std::vector<TPendingSeat> Pending;
  const auto Libraries = std::make_shared<TLibraryStarts>();
  for (const std::filesystem::path& File : Files)
    Pending.push_back(Start(Options,
                            IsCommandPlayer(File.string()) ? File : std::filesystem::absolute(File),
                            int32_t(Pending.size()) + 1, true, Hooks, Libraries));
  for (const TPendingSeat& Each : Pending)
    if (!Each(Seating)) break;
  return Seating;
}
