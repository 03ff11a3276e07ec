// A player library in a process of its own: the host starts arena-player for it, answers its
// requests through a TPlayerHost, and turns whatever goes wrong there (death, a raised error, a
// call past its budget, memory past the limit) into a fault reason. The process ends with the
// seat.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "player_process/uCallMeter.h"
#include "player_process/uChannel.h"
#include "player_process/uPlayerHost.h"
#include "player_process/uPlayerOutput.h"
#include "player_process/uPlayerSeat.h"
#include "player_process/uWarmProcess.h"
#include "sandbox/uRefusalRecord.h"

struct TProcessOptions {
  std::filesystem::path Helper;  // the arena-player program
  // The warm arena-player that starts the players' processes; none: the program's own for
  // Helper (WarmProcessFor), kept to the program's end.
  TWarmProcess* Warm = nullptr;
  // Processor time of the player's process for one "Proceed2", and for each of loading,
  // "Initialize", "PlaceUnits" and "Finalize".
  std::chrono::milliseconds TurnBudget{1000};
  std::chrono::milliseconds SetupBudget{5000};
  // The wall-clock ceiling of every call; none: ten times its budget, at least 10 s.
  std::optional<std::chrono::milliseconds> WallCeiling;
  int64_t MemoryLimitMiB = 1024;
  // A file per team there (team-1.log, ...); none: lines on standard error, prefixed by team.
  std::optional<std::filesystem::path> OutputFolder;
  // Called with each new seat's host side and team, before any request: to watch its requests.
  std::function<void(TPlayerHost& Host, int32_t Team)> Watch;
  // Called when each entry point of Team's player has returned (or faulted), with what the
  // player wrote since the last call: its notes. Loading counts as the entry TEntry::Load.
  std::function<void(int32_t Team, TEntry Entry, TPlayerText Text)> Notes;
};

// The pipe of Team's player's output, as Options direct it. A file of the output folder is opened
// only when it is a regular file or new, never through a symbolic link, and emptied only then.
std::unique_ptr<TPlayerOutput> OpenPlayerOutput(const TProcessOptions& Options, int32_t Team,
                                                std::string& Problem);
// Hands what the player wrote since the last time to Options.Notes, when there is something.
void PassNotes(const TProcessOptions& Options, TPlayerOutput& Output, int32_t Team, TEntry Entry);
// Hands Text, taken from the player's output already, to Options.Notes, when there is something.
void PassNotes(const TProcessOptions& Options, TPlayerText Text, int32_t Team, TEntry Entry);
// The file of Team's output in Options.OutputFolder.
std::filesystem::path PlayerOutputFile(const TProcessOptions& Options, int32_t Team);

// The warm process that starts the players' processes of Options.
TWarmProcess& WarmFor(const TProcessOptions& Options);

// What one call of Entry may use.
TCallBudget BudgetFor(const TProcessOptions& Options, TEntry Entry);
// Waits until the player's process has entered its sandbox, the arena's own work, for which the
// player's setup budget does not pay; only the record of refused calls can tell, so without it
// the budget begins at the start.
void AwaitSandboxEntry(const TProcessOptions& Options, TRefusalRecord& Refusals);

// The CPU time a player's process may use in a whole match: every budget, spent to the end, and
// what its side of the channel spins between calls.
int64_t CpuSecondsFor(const TProcessOptions& Options);

// The program beside the running executable.
std::filesystem::path DefaultHelper();

class TProcessSeat;

// What starting a player's process for a library found: a seat once the library is loaded and
// exports "Proceed2"; outdated when its "GetReleaseVersion" is missing or not ours.
using TLaunch = TSeatLaunch<TProcessSeat>;

// A player's seat prepared, then its process started, its library loading while the host goes
// on.
struct TStartedPlayer {
  std::filesystem::path Library;
  std::unique_ptr<TProcessSeat> Seat;  // null when it could not be prepared or started
  std::string Refusal;                 // then why, when it could say
};

// Preparing, starting and loading are apart, so that the warm process starts all the players of
// a match in one exchange and they load at once. A player prepared holds the channel, the pipe
// and the socket its process is to be given. A seat that goes kills its process and leaves it to
// be reaped once it has ended, by the next preparing (KillAndReapLater): a match's end does not
// wait while the kernel tears its players' processes down.
TStartedPlayer PreparePlayer(const TProcessOptions& Options, const std::filesystem::path& Library,
                             int32_t Team);
// Starts the processes of the players that were prepared, all of one TProcessOptions; a player
// whose process could not be started is left without its seat, with the reason.
void StartPlayers(const std::vector<TStartedPlayer*>& Players);
// Waits until the started player's library has loaded, within the setup budget counted from the
// start of its process.
TLaunch FinishLaunch(TStartedPlayer Started);
// All three for one player.
TLaunch LaunchPlayer(const TProcessOptions& Options, const std::filesystem::path& Library,
                     int32_t Team);

class TProcessSeat final : public TPlayerSeat {
 public:
  ~TProcessSeat() override;
  TProcessSeat(const TProcessSeat&) = delete;
  TProcessSeat& operator=(const TProcessSeat&) = delete;

  const std::string& FileName() const override { return FFileName; }
  bool HasPlace() const override { return FExports & exPlace; }
  bool HasInitialize() const override { return FExports & exInitialize; }
  bool HasFinalize() const override { return FExports & exFinalize; }

  TFaultReason Initialize() override;
  TFaultReason Place(int32_t Team, const IWarUnitList* YourUnits, IWarField* WarField) override;
  TFaultReason Proceed(const IWarUnitList* YourUnits, const IEnemyUnitList* EnemyUnits,
                       IWarField* WarField) override;
  TFaultReason Finalize() override;
  void Anticipate() override;
  void Dismiss() override;

  TPlayerHost& Host() { return FHost; }

 private:
  friend TStartedPlayer PreparePlayer(const TProcessOptions&, const std::filesystem::path&,
                                      int32_t);
  friend void StartPlayers(const std::vector<TStartedPlayer*>&);
  friend TLaunch FinishLaunch(TStartedPlayer);
  TProcessSeat(const TProcessOptions& Options, std::string FileName, int32_t Team);

  // Makes what the player's process is to be given, in FStart; false, with Problem set, when it
  // cannot be had.
  bool Prepare(const std::filesystem::path& Library, std::string& Problem);
  // Closes the host's copies of what the process was to be given: it has them, or never will.
  void CloseStart();
  // Takes what starting the process found.
  bool Started(const TStartedProcess& Process, std::string& Problem);
  // Learns which process runs the player's code, and meters loading there.
  void Identify(TCallMeter& Loading);
  // Waits for the next message within the call's budget; a fault reason when none came.
  TFaultReason Await(const TCallMeter& Meter);
  // Calls Entry and hands on the notes its player wrote.
  TFaultReason Call(TEntry Entry, std::array<THandle, 3> Arguments);
  TFaultReason Serve(TEntry Entry, std::array<THandle, 3> Arguments);
  // Carries the answers to the player's queries of what the call lent, as the game stands now.
  void CarryAnswersFor(const std::array<THandle, 3>& Arguments);
  bool StillRunning();
  // While asleep in a wait: false, with the reason in FStopped, once the process has ended or
  // the call has used more than its budget.
  bool WaitGoesOn(const TCallMeter& Meter);
  void Stop();
  // Keeps the first fault: Reason with the calls the sandbox refused.
  const TFaultReason& Faulted(std::string Reason);

  TProcessOptions FOptions;
  std::string FFileName;
  int32_t FTeam;
  uint32_t FExports = 0;
  TPlayerHost FHost;
  bool FGroundCarried = false;  // the field's size and ground, once the first call lent the field
  // The queries the player has asked so far in the match: what is carried.
  TQueries FAsked = 0;
  TChannelBlock* FBlock = nullptr;
  std::optional<TChannel> FChannel;
  pid_t FPid = -1;                 // the process started, which holds the sandbox's namespaces
  TProcessorClock FPlayer;         // of the process that runs the player's code, once known
  std::optional<int> FWaitStatus;  // once the process has been reaped
  TFaultReason FFault;             // once it has faulted, every later call answers the same
  TFaultReason FStopped;           // why the last wait was stopped
  std::unique_ptr<TPlayerOutput> FOutput;
  std::unique_ptr<TRefusalRecord> FRefusals;
  TPlayerStart FStart;  // until the process has been started
};
