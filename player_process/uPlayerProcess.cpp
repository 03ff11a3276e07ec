/*
 * Runs a player in a process of its own and drives it through a shared memory channel.
 * PreparePlayer builds a seat with its channel, output pipe and refusal record, StartPlayers
 * starts the prepared processes together, and FinishLaunch waits for the library to load and
 * checks what it exports. After that each entry point goes through Call to Serve, which passes the
 * turn to the player and answers its requests through FHost until the entry returns or fails. The
 * first fault is kept in FFault and ends the process, and later calls return it without running
 * anything.
 */
#include "player_process/uPlayerProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <utility>
#include <vector>

#include "base/uProcessStart.h"
#include "player_process/uDescriptors.h"
#include "player_process/uEntryPointHint.h"
#include "player_process/uFaultReasons.h"
#include "sandbox/uHostShield.h"
#include "sandbox/uProcessAnnouncement.h"
#include "sandbox/uSandboxLevel.h"

namespace {

// The most calls a match makes of one player: the rounds, and the four other entries.
constexpr int64_t MostTurns = 1000;
constexpr int64_t OtherCalls = 4;
// How many requests a call may make between two looks at its processor time.
constexpr uint32_t RequestsBetweenChecks = 256;

std::string TextOf(const TMessage& Message) {
  return Message.Text.data();
}

}  // namespace

namespace {

// The file of the output folder, opened only when it is a regular file or new, never through a
// symbolic link, and emptied only then; -1 with Problem set when it cannot be had.
int OpenOutputFile(const std::filesystem::path& File, std::string& Problem) {
  // O_NOFOLLOW: a link there could point at any file; O_NONBLOCK: a FIFO must not hang us.
  const int Descriptor =
      open(File.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
  struct stat Status {};
  // The checks stop at the first failure, and its text is fetched before close below can change
  // errno.
  const char* Failure = Descriptor < 0                    ? std::strerror(errno)
                        : fstat(Descriptor, &Status) != 0 ? std::strerror(errno)
                        : !S_ISREG(Status.st_mode)        ? "it is no regular file"
                        : ftruncate(Descriptor, 0) != 0   ? std::strerror(errno)
                                                          : nullptr;
  if (Failure) {
    if (Descriptor >= 0) close(Descriptor);
    Problem = "cannot write '" + File.string() + "': " + Failure;
    return -1;
  }
  // The flag was needed only for the opening, so later writes go by the ordinary blocking mode.
  fcntl(Descriptor, F_SETFL, fcntl(Descriptor, F_GETFL) & ~O_NONBLOCK);
  return Descriptor;
}

}  // namespace

std::unique_ptr<TPlayerOutput> OpenPlayerOutput(const TProcessOptions& Options, int32_t Team,
                                                std::string& Problem) {
  int Log = -1;
  // Without an output folder Log stays -1, which sends the lines to standard error with the team's
  // prefix.
  if (Options.OutputFolder && (Log = OpenOutputFile(PlayerOutputFile(Options, Team), Problem)) < 0)
    return nullptr;
  return TPlayerOutput::Open(Log, Team, Problem);
}

void PassNotes(const TProcessOptions& Options, TPlayerOutput& Output, int32_t Team, TEntry Entry) {
  // The output is taken only when someone wants the notes; otherwise it stays in Output, which
  // bounds what it keeps.
  if (Options.Notes) PassNotes(Options, Output.Take(), Team, Entry);
}

void PassNotes(const TProcessOptions& Options, TPlayerText Text, int32_t Team, TEntry Entry) {
  // Lost bytes alone are reason enough to report, so that a cut is never silent.
  if (Options.Notes && (!Text.Text.empty() || Text.LostBytes > 0))
    Options.Notes(Team, Entry, std::move(Text));
}

std::filesystem::path PlayerOutputFile(const TProcessOptions& Options, int32_t Team) {
  // Team 2 without an output folder gets "./team-2.log".
  return Options.OutputFolder.value_or(".") / ("team-" + std::to_string(Team) + ".log");
}

TCallBudget BudgetFor(const TProcessOptions& Options, TEntry Entry) {
  // Only Proceed2 runs on the turn budget; loading and the other entries share the larger or
  // smaller setup budget.
  const std::chrono::milliseconds Budget =
      Entry == TEntry::Proceed2 ? Options.TurnBudget : Options.SetupBudget;
  return {Budget, Options.WallCeiling.value_or(DefaultCeiling(Budget))};
}

TWarmProcess& WarmFor(const TProcessOptions& Options) {
  return Options.Warm ? *Options.Warm : WarmProcessFor(Options.Helper);
}

void AwaitSandboxEntry(const TProcessOptions& Options, TRefusalRecord& Refusals) {
  // Without the refusals layer there is no entry to wait for, and the wait would only use up its
  // bound.
  if (WarmFor(Options).Layers() & slRefusals)
    Refusals.AwaitEntry(std::chrono::steady_clock::now() + SandboxEntryBound);
}

int64_t CpuSecondsFor(const TProcessOptions& Options) {
  // An upper limit for the whole match, in milliseconds until the division below: budgets of 100
  // ms a turn and 1000 ms for setup give 104000 ms, so 104 s, plus the spinning of two waits a
  // call. The added second makes up for the division rounding down.
  const int64_t SpunMs = (MostTurns + OtherCalls) * 2 * TChannel::CallSpin.count() / 1000;
  return (Options.TurnBudget.count() * MostTurns + Options.SetupBudget.count() * OtherCalls +
          SpunMs) /
             1000 +
         1;
}

std::filesystem::path DefaultHelper() {
  std::error_code Error;
  const std::filesystem::path Self = std::filesystem::read_symlink("/proc/self/exe", Error);
  // The empty path on failure is no runnable file, so PreparePlayer refuses the player with a
  // message.
  return Error ? std::filesystem::path() : Self.parent_path() / "arena-player";
}

TProcessSeat::TProcessSeat(const TProcessOptions& Options, std::string FileName, int32_t Team)
    : FOptions(Options), FFileName(std::move(FileName)), FTeam(Team) {
  // The watcher gets the host before the process exists, so an observer it sets misses no request.
  if (FOptions.Watch) FOptions.Watch(FHost, Team);
}

TProcessSeat::~TProcessSeat() {
  // A seat that was prepared but never started still holds its start descriptors; after Started
  // they are -1 already and this closes nothing.
  CloseStart();
  // Nothing of the match needs its end any more: the seat does not wait for it.
  if (FPid > 0 && !FWaitStatus) KillAndReapLater(FPid);
  FRefusals.reset();
  FOutput.reset();
  if (FBlock) munmap(FBlock, sizeof(TChannelBlock));
}

bool TProcessSeat::Prepare(const std::filesystem::path& Library, std::string& Problem) {
  ShieldHost();
  // Sealed at its size, so that neither side can cut the page from under the other's mapping.
  const int Memory =
      RaisedDescriptor(memfd_create("arena-channel", MFD_CLOEXEC | MFD_ALLOW_SEALING));
  // The size has to be set before the seals, which forbid any change of it; F_SEAL_SEAL then keeps
  // the set of seals as it is.
  if (Memory < 0 || ftruncate(Memory, sizeof(TChannelBlock)) != 0 ||
      fcntl(Memory, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) != 0) {
    Problem = std::string("no shared memory: ") + std::strerror(errno);
    if (Memory >= 0) close(Memory);
    return false;
  }
  void* Mapped =
      mmap(nullptr, sizeof(TChannelBlock), PROT_READ | PROT_WRITE, MAP_SHARED, Memory, 0);
  if (Mapped == MAP_FAILED) {
    Problem = std::string("no shared memory: ") + std::strerror(errno);
    close(Memory);
    return false;
  }
  // From here on the destructor unmaps the block, whichever later step fails.
  FBlock = static_cast<TChannelBlock*>(Mapped);
  TChannel::Prepare(FBlock);
  FChannel.emplace(FBlock, TSide::Host);

  FOutput = OpenPlayerOutput(FOptions, FTeam, Problem);
  // Memory is not in FStart yet, so CloseStart would not know of it, and each failure up to there
  // closes it by hand.
  if (!FOutput) {
    close(Memory);
    return false;
  }
  int Refusals[2];
  if (!AnnouncingPair(Refusals)) {
    Problem = std::string("no socket for the sandbox: ") + std::strerror(errno);
    close(Memory);
    return false;
  }
  // The record waits for the process from now on; a process that is never started leaves it
  // with nothing to wait for.
  FRefusals = std::make_unique<TRefusalRecord>(Refusals[0], /*MayExec=*/false);
  // FStart now owns Memory and the second end of the refusal pair until CloseStart. The output's
  // write end is only lent to it and stays with FOutput.
  FStart.Library = Library;
  FStart.MemoryMiB = FOptions.MemoryLimitMiB;
  FStart.CpuSeconds = CpuSecondsFor(FOptions);
  FStart.Channel = Memory;
  FStart.Output = FOutput->WriteEnd();
  FStart.Refusals = Refusals[1];
  return true;
}

void TProcessSeat::CloseStart() {
  for (int* Descriptor : {&FStart.Channel, &FStart.Refusals})
    if (*Descriptor >= 0) close(std::exchange(*Descriptor, -1));
  // As long as the host holds a write end, the reader never sees the end of the pipe, even after
  // the player has gone.
  if (FOutput) FOutput->CloseWriteEnd();
}

bool TProcessSeat::Started(const TStartedProcess& Process, std::string& Problem) {
  FPid = Process.Pid;
  // Done whether or not the start succeeded: a started process has its own copies, and a failed
  // one needs none.
  CloseStart();
  if (FPid >= 0) return true;
  Problem = "cannot start the player program '" + FOptions.Helper.string() +
            "': " + std::strerror(Process.Error);
  return false;
}

void TProcessSeat::Identify(TCallMeter& Loading) {
  // The clock follows the process that the record names, which need not be FPid. If none is named
  // by the deadline, loading goes on without that clock.
  if (const std::optional<pid_t> Player = FRefusals->Player(Loading.Deadline())) {
    FPlayer = TProcessorClock(*Player);
    Loading.MeasureWhole(FPlayer);
  }
}

bool TProcessSeat::StillRunning() {
  // A set status means the process has been reaped; its pid may since belong to another process
  // and must not be waited for again.
  if (FWaitStatus) return false;
  int Status = 0;
  if (waitpid(FPid, &Status, WNOHANG) != FPid) return true;
  FWaitStatus = Status;
  return false;
}

void TProcessSeat::Stop() {
  // Does nothing for a process never started or already reaped, so it may be called after Await
  // has stopped the process.
  if (FPid <= 0 || FWaitStatus) return;
  FWaitStatus = KillAndReap(FPid);
}

const TFaultReason& TProcessSeat::Faulted(std::string Reason) {
  // The first reason stands, with the refusals known at that moment; later reasons are dropped,
  // since they tend to follow from the first.
  if (!FFault) FFault = WithRefusals(std::move(Reason), FRefusals->Refused());
  return FFault;
}

// Asked by the channel during a wait. The end of the process is looked at before the budget, so a
// crash is reported as such, and the reason is left in FStopped for Await.
bool TProcessSeat::WaitGoesOn(const TCallMeter& Meter) {
  if (!StillRunning())
    FStopped = EndedReason(*FWaitStatus);
  else
    FStopped = Meter.OverBudget();
  return !FStopped;
}

TFaultReason TProcessSeat::Await(const TCallMeter& Meter) {
  switch (FChannel->Wait(Meter.Deadline(), [&] { return WaitGoesOn(Meter); })) {
    case TWaitResult::Ours:
      return std::nullopt;
    case TWaitResult::Late:
      // The process is ended before Faulted reads the refusals, so that they are gathered when it
      // can cause no more.
      Stop();
      return Faulted(Meter.Silent());
    case TWaitResult::Stopped:
      break;
  }
  Stop();
  return Faulted(*FStopped);
}

TFaultReason TProcessSeat::Call(TEntry Entry, std::array<THandle, 3> Arguments) {
  TFaultReason Fault = Serve(Entry, Arguments);
  // Passed on after a fault too, as what the player wrote before it failed may explain the
  // failure.
  PassNotes(FOptions, *FOutput, FTeam, Entry);
  return Fault;
}

TFaultReason TProcessSeat::Serve(TEntry Entry, std::array<THandle, 3> Arguments) {
  if (FFault) return FFault;
  FHost.BeginEntry(Entry);
  TMessage& Message = FChannel->Message();
  // The message and the carried answers have to be complete before Pass, which gives the turn to
  // the player.
  Message.Kind = TMessageKind::Call;
  Message.Entry = Entry;
  Message.Team = FTeam;
  Message.Arguments = Arguments;
  CarryAnswersFor(Arguments);
  const TCallMeter Meter(FPlayer, Entry, BudgetFor(FOptions, Entry));
  FChannel->Pass();
  for (uint32_t Requests = 1;; ++Requests) {
    if (Await(Meter)) break;
    // Worked on as a local copy, so that the kind tested and the request carried out are the same
    // throughout this round.
    const TMessage Received = FChannel->Received();
    if (Received.Kind == TMessageKind::Request) {
      // Remembers which repeatable queries this player uses, so that CarryAnswersFor can send
      // their answers along unasked from then on.
      if (MethodShape(Received.Request.Method).Repeatable)
        FAsked |= QueryBit(Received.Request.Method);
      // What answering a request raises was caused by the request: the player's fault.
      try {
        Message.Answer = FHost.Answer(Received.Request);
      } catch (const std::exception& Error) {
        Faulted(std::string("asked what could not be answered: ") + Error.what());
        break;
      }
      Message.Kind = TMessageKind::Answer;
      // A command may change what the answers carried earlier say, so they are made anew before
      // the player runs on.
      if (IsCommand(Received.Request.Method)) CarryAnswersFor(Arguments);
      // A player that keeps calling never lets the wait sleep, where the budget is looked at.
      if (Requests % RequestsBetweenChecks == 0)
        if (TFaultReason Over = Meter.OverBudget()) {
          Faulted(std::move(*Over));
          break;
        }
      FChannel->Pass();
      continue;
    }
    if (Received.Kind == TMessageKind::Returned) {
      // Looked at once more, so that whether a call is over its budget does not depend on
      // when it was last looked at.
      if (TFaultReason Over = Meter.OverBudget()) {
        Faulted(std::move(*Over));
        break;
      }
      // Ends the handles of this call's lists. The failing way out below does the same, so no list
      // outlives its call.
      FHost.EndCall();
      return std::nullopt;
    }
    if (Received.Kind == TMessageKind::Threw)
      Faulted(TextOf(Received));
    else if (Received.Kind == TMessageKind::OutOfMemory)
      Faulted(OverMemoryReason(FOptions.MemoryLimitMiB));
    else
      Faulted("broke the player protocol");
    break;
  }
  // Reached with the fault already set. Where Await found it, the process is stopped already and
  // this does nothing.
  Stop();
  FHost.EndCall();
  return FFault;
}

void TProcessSeat::CarryAnswersFor(const std::array<THandle, 3>& Arguments) {
  // The ground is carried once a match, with the first call that has a field: Initialize passes
  // handle 0, so PlaceUnits is normally the one. The flag is read before it is set in the next
  // line.
  const bool WithGround = !FGroundCarried && Arguments[2] != 0;
  FGroundCarried = FGroundCarried || WithGround;
  CarryAnswers(FHost, Arguments, FAsked, WithGround, FChannel->Carried());
}

TFaultReason TProcessSeat::Initialize() {
  return Call(TEntry::Initialize, {});
}

TFaultReason TProcessSeat::Place(int32_t, const IWarUnitList* YourUnits, IWarField* WarField) {
  // The 0 stands for the enemy list, which this entry does not have; the positions must match
  // those Proceed uses, as CarryAnswersFor looks for the field in the third.
  return Call(TEntry::PlaceUnits, {FHost.LendList(YourUnits), 0, FHost.LendField(WarField)});
}

TFaultReason TProcessSeat::Proceed(const IWarUnitList* YourUnits, const IEnemyUnitList* EnemyUnits,
                                   IWarField* WarField) {
  return Call(TEntry::Proceed2,
              {FHost.LendList(YourUnits), FHost.LendList(EnemyUnits), FHost.LendField(WarField)});
}

TFaultReason TProcessSeat::Finalize() {
  return Call(TEntry::Finalize, {});
}

void TProcessSeat::Anticipate() {
  // After a fault the process has been stopped, and there is nobody left to nudge.
  if (!FFault) FChannel->Nudge();
}

void TProcessSeat::Dismiss() {
  // Not reaped before the seat goes, so that until then the pid stays ours.
  if (FPid > 0 && !FWaitStatus) kill(FPid, SIGKILL);
  // The threads end while the other seats are dismissed, and the seat's end only joins them.
  if (FRefusals) FRefusals->Stop();
  if (FOutput) FOutput->Stop();
}

TStartedPlayer PreparePlayer(const TProcessOptions& Options, const std::filesystem::path& Library,
                             int32_t Team) {
  ReapEnded();
  TStartedPlayer Prepared;
  Prepared.Library = Library;
  // Checked before the seat is made, so that a missing program gives a clear refusal and costs no
  // memory, pipe or socket.
  if (access(Options.Helper.c_str(), X_OK) != 0) {
    Prepared.Refusal = "the player program '" + Options.Helper.string() + "' cannot be run";
    return Prepared;
  }
  std::unique_ptr<TProcessSeat> Seat(new TProcessSeat(Options, Library.filename().string(), Team));
  // On failure Refusal is filled in and the seat goes out of scope, which releases what it had
  // opened so far.
  if (!Seat->Prepare(Library, Prepared.Refusal)) return Prepared;
  Prepared.Seat = std::move(Seat);
  return Prepared;
}

void StartPlayers(const std::vector<TStartedPlayer*>& Players) {
  std::vector<TStartedPlayer*> Prepared;
  std::vector<TPlayerStart> Processes;
  for (TStartedPlayer* Player : Players)
    if (Player->Seat) {
      // Both lists grow together, so Processes[I] always belongs to Prepared[I]: of players A, B
      // and C with B refused, A has index 0 and C index 1.
      Prepared.push_back(Player);
      Processes.push_back(Player->Seat->FStart);
    }
  if (Prepared.empty()) return;
  // All are started in one request to the warm process of the first player's options, so players
  // passed together must share that process.
  const std::vector<TStartedProcess> Started =
      WarmFor(Prepared.front()->Seat->FOptions).Start(Processes);
  // A player that did not start loses only its own seat and keeps the reason in Refusal; the
  // others go on.
  for (size_t I = 0; I < Prepared.size(); ++I)
    if (!Prepared[I]->Seat->Started(Started[I], Prepared[I]->Refusal)) Prepared[I]->Seat.reset();
}

TLaunch FinishLaunch(TStartedPlayer Started) {
  TLaunch Launch;
  Launch.Refusal = std::move(Started.Refusal);
  std::unique_ptr<TProcessSeat> Seat = std::move(Started.Seat);
  if (!Seat) return Launch;
  // Awaited before the meter is made, so that the time spent entering the sandbox is not charged
  // to the player's loading.
  AwaitSandboxEntry(Seat->FOptions, *Seat->FRefusals);
  TCallMeter Meter(TEntry::Load, BudgetFor(Seat->FOptions, TEntry::Load));
  Seat->Identify(Meter);
  Launch.Fault = Seat->Await(Meter);
  // Loading may finish between two looks at the budget, so it is checked once more after the
  // answer has come.
  if (!Launch.Fault)
    if (TFaultReason Over = Meter.OverBudget()) Launch.Fault = Seat->Faulted(std::move(*Over));
  // Before any of the returns below, so that output from loading arrives even when the player is
  // then turned down.
  PassNotes(Seat->FOptions, *Seat->FOutput, Seat->FTeam, TEntry::Load);
  if (Launch.Fault) return Launch;
  const TMessage Loaded = Seat->FChannel->Received();
  if (Loaded.Kind == TMessageKind::Threw) {
    Launch.Fault = Seat->Faulted(TextOf(Loaded));
    return Launch;
  }
  if (Loaded.Kind != TMessageKind::Loaded) {
    Launch.Fault = "broke the player protocol";
    return Launch;
  }
  if (!Loaded.LoadedOk) {
    Launch.Refusal = "it cannot be loaded: " + TextOf(Loaded);
    return Launch;
  }
  // An older or missing version only marks the launch as outdated; the player is still allowed to
  // play.
  Launch.Outdated = !(Loaded.Exports & exReleaseVersion) || Loaded.Version != ReleaseVersion;
  if (!(Loaded.Exports & exProceed)) {
    Launch.Refusal = MissingEntryReason(Started.Library, "Proceed2");
    return Launch;
  }
  Seat->FExports = Loaded.Exports;
  // Only here does the seat leave this function. On each earlier return it is destroyed, which
  // kills the process.
  Launch.Seat = std::move(Seat);
  return Launch;
}

TLaunch LaunchPlayer(const TProcessOptions& Options, const std::filesystem::path& Library,
                     int32_t Team) {
  TStartedPlayer Player = PreparePlayer(Options, Library, Team);
  StartPlayers({&Player});
  return FinishLaunch(std::move(Player));
}
