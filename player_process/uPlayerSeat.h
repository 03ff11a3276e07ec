// A seat at the match: one player library as the match driver reaches it, whether the library is
// loaded into the host or lives in a process of its own. Faults are values: a call that did not
// come back properly answers why, in words for the player's author, and the driver ends the
// match with a forfeit. Nothing a player does unwinds through the host's frames.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "plugin_api/uInterface.h"

// The entry points, and the loading of the library, which runs its static constructors.
enum class TEntry : uint8_t { Load, Initialize, PlaceUnits, Proceed2, Finalize };

// "load", "Initialize", "PlaceUnits", "Proceed2", "Finalize".
const char* EntryName(TEntry Entry);

// Why a call did not come back: "killed by signal SIGSEGV", "exited with status 7",
// "threw std::runtime_error: ...", "used more than 1000 ms of processor time in Proceed2",
// "did not answer for 10000 ms", "used more than 1024 MiB".
using TFaultReason = std::optional<std::string>;

// The fault that ended a match, as the reports show it.
struct TFault {
  int32_t Team;        // the team the library commands
  std::string Player;  // the library's file name
  TEntry Entry;
  int32_t Round;  // the round in which it happened; 0 before the first
  std::string Reason;
};

// One sentence for a person: "x.dll (team 1) failed in Proceed2 in round 3: killed by signal
// SIGSEGV".
std::string DescribeFault(const TFault& Fault);

class TPlayerSeat {
 public:
  virtual ~TPlayerSeat() = default;

  virtual const std::string& FileName() const = 0;
  virtual bool HasPlace() const = 0;
  virtual bool HasInitialize() const = 0;
  virtual bool HasFinalize() const = 0;

  // Each calls the entry with these arguments, as the player header describes it.
  virtual TFaultReason Initialize() = 0;
  virtual TFaultReason Place(int32_t Team, const IWarUnitList* YourUnits, IWarField* WarField) = 0;
  virtual TFaultReason Proceed(const IWarUnitList* YourUnits, const IEnemyUnitList* EnemyUnits,
                               IWarField* WarField) = 0;
  virtual TFaultReason Finalize() = 0;

  // The seat's next call comes soon: the other team's turn has begun.
  virtual void Anticipate() {}
  // The match is over and no call comes any more: a player's process may begin to end now, so
  // that all of a match's players end at once rather than each as its seat goes.
  virtual void Dismiss() {}
};

// What starting a player's seat found, a library's in its process or a protocol player's
// program alike. A fault while it started ends the match before it begins; a refusal means the
// player cannot serve at all.
template <class TSeat>
struct TSeatLaunch {
  std::unique_ptr<TSeat> Seat;  // the player started and can serve
  std::string Refusal;          // else why it cannot serve, when it could say
  TFaultReason Fault;           // it faulted while it started
  bool Outdated = false;        // it reports another release than ours
};
