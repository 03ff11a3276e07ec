/*
 * Runs a protocol player through a match by trading lines with its program. StartProtocolPlayer
 * launches arena-program with the player's command behind it and sends the hello;
 * FinishProtocolLaunch reads the answer and hands over the seat if all went well. After that each
 * entry point goes through Serve to Exchange, which writes the entry's line and answers the
 * player's lines through FSession until the entry is done. Failures while talking to the program
 * end in Fail, which kills it and stores the reason in FFault, and Exchange returns that reason
 * from then on.
 */
#include "protocol/uProtocolSeat.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <filesystem>

#include "player_process/uFaultReasons.h"
#include "rules/uUnitManager.h"
#include "sandbox/uHostShield.h"
#include "sandbox/uProcessAnnouncement.h"

namespace {

using namespace std::chrono_literals;

// How long a program may take to end by itself once its input is closed after "Finalize".
constexpr auto EndGrace = 500ms;
// How long a program whose output closed may take to end, so that its status can be reported.
constexpr auto ExitGrace = 1000ms;

// How often a call that waits for a line looks at the player's processor time.
constexpr auto LookEvery = 2ms;

// The program that starts a protocol player's program in the sandbox, beside arena-player.
std::filesystem::path ProgramSandbox(const TProcessOptions& Options) {
  return Options.Helper.parent_path() / "arena-program";
}

// Reason with why arena-program could not start the program, when it said why: its last line.
std::string WithStartProblem(std::string Reason, const std::string& Output) {
  constexpr std::string_view Prefix = "arena-program: ";
  // The last line with the prefix wins. The search includes the line feed before it, so the very
  // first line of the output needs the separate test below.
  const size_t Start = Output.rfind("\n" + std::string(Prefix));
  const size_t Line = Start != std::string::npos   ? Start + 1
                      : Output.starts_with(Prefix) ? 0
                                                   : std::string::npos;
  if (Line == std::string::npos) return Reason;
  const size_t End = Output.find('\n', Line);
  // For "arena-program: no such program: 'x'" the 15 characters of the prefix are cut and the rest
  // joins Reason. Without a closing line feed End is npos, and substr takes all that is left.
  return Reason + ": " + Output.substr(Line + Prefix.size(), End - Line - Prefix.size());
}

std::string Where(TEntry Entry, int32_t Round) {
  return Entry == TEntry::Proceed2 ? "turn " + std::to_string(Round) : EntryName(Entry);
}

}  // namespace

TStartedProtocolPlayer StartProtocolPlayer(const TProcessOptions& Options, const std::string& Text,
                                           int32_t Team, TUnitManager& Manager) {
  TStartedProtocolPlayer Launch;
  const std::optional<std::vector<std::string>> Command = CommandPlayer(Text);
  if (!Command) {
    Launch.Refusal = "no program named after \"cmd:\"";
    return Launch;
  }
  // TLineProcess::Start looks for arena-program, not for the player's program, so a missing player
  // has to be noticed here to become a refusal.
  if (!FindProgram(Command->front())) {
    Launch.Refusal = "no such program: '" + Command->front() + "'";
    return Launch;
  }
  ShieldHost();
  std::unique_ptr<TProtocolSeat> Seat(new TProtocolSeat(Options, Text, Team));
  Seat->FOutput = OpenPlayerOutput(Options, Team, Launch.Refusal);
  if (!Seat->FOutput) return Launch;
  int Refusals[2];
  if (!AnnouncingPair(Refusals)) {
    Launch.Refusal = std::string("no socket for the sandbox: ") + std::strerror(errno);
    return Launch;
  }
  TLineProcess::TOptions Process;
  // The numbers 3 and 4 given as arguments must match those in Process.Given below, since
  // arena-program finds its descriptors by them.
  Process.Arguments = {ProgramSandbox(Options).string(),
                       "--memory-limit",
                       std::to_string(Options.MemoryLimitMiB),
                       "--cpu-seconds",
                       std::to_string(CpuSecondsFor(Options)),
                       "--layers",
                       std::to_string(WarmFor(Options).Layers()),
                       "--refusals",
                       "3"};
  // The players' shared network namespace, when there is one, as the program's descriptor 4.
  const int Network = WarmFor(Options).Network();
  if (Network >= 0) Process.Arguments.insert(Process.Arguments.end(), {"--network", "4"});
  // Keeps the player's own words apart: a "--layers" in its command goes to the player and not to
  // arena-program.
  Process.Arguments.push_back("--");
  Process.Arguments.insert(Process.Arguments.end(), Command->begin(), Command->end());
  // Standard error goes to the player's output, where FinishProtocolLaunch later looks for
  // arena-program's reason when a start fails.
  Process.ErrorOutput = Seat->FOutput->WriteEnd();
  Process.Given = {{Refusals[1], 3}};
  if (Network >= 0) Process.Given.push_back({Network, 4});
  auto Running = TLineProcess::Start(Process);
  // The program has its own copies by now, so the host's are closed, before the result is looked
  // at so that success and failure both pass here.
  Seat->FOutput->CloseWriteEnd();
  close(Refusals[1]);
  if (auto* Failure = std::get_if<std::string>(&Running)) {
    close(Refusals[0]);
    Launch.Refusal = *Failure;
    return Launch;
  }
  // From here the record has the host's end of the pair; the failure path above had to close it
  // itself. FRefusals and FProcess must both be set before the hello, because a failed Write uses
  // them in Fail.
  Seat->FRefusals = std::make_unique<TRefusalRecord>(Refusals[0], /*MayExec=*/true);
  Seat->FProcess = std::get<std::unique_ptr<TLineProcess>>(std::move(Running));
  // The pipe takes the hello while the program starts; its answer is awaited with the other's.
  const TCallMeter Hello(TEntry::Load, BudgetFor(Options, TEntry::Load));
  Launch.Fault =
      Seat->Write(Seat->FSession.Hello(Team, Manager.GetTeamUnitsList(Team), *Manager.WarField()),
                  "the hello", Hello);
  Launch.Seat = std::move(Seat);
  return Launch;
}

TProtocolLaunch FinishProtocolLaunch(TStartedProtocolPlayer Started) {
  TProtocolLaunch Launch;
  Launch.Refusal = std::move(Started.Refusal);
  if (!Started.Seat) return Launch;
  // Seat stays local until everything has succeeded. Each earlier return destroys it, and its
  // destructor ends the program.
  std::unique_ptr<TProtocolSeat> Seat = std::move(Started.Seat);
  std::string Line;
  AwaitSandboxEntry(Seat->FOptions, *Seat->FRefusals);
  TCallMeter Loading(TEntry::Load, BudgetFor(Seat->FOptions, TEntry::Load));
  Seat->Identify(Loading);
  Launch.Fault = std::move(Started.Fault);
  // A fault from sending the hello stands, and no answer is read then: the program has already
  // been killed.
  if (!Launch.Fault) Launch.Fault = Seat->Read(Line, 1, "the hello", Loading);
  // Taken after the read, when arena-program has had time to say why it failed, and used for the
  // reason before PassNotes moves it away.
  TPlayerText Said = Seat->FOutput->Take();
  if (Launch.Fault) *Launch.Fault = WithStartProblem(std::move(*Launch.Fault), Said.Text);
  PassNotes(Seat->FOptions, std::move(Said), Seat->FTeam, TEntry::Load);
  if (Launch.Fault) return Launch;
  const auto Answer = Seat->FSession.TakeHello(Line);
  if (const auto* Broken = std::get_if<TProtocolBreak>(&Answer)) {
    Launch.Fault = Seat->Fail("line 1 of the hello " + Broken->Problem);
    return Launch;
  }
  if ((Launch.Fault = Loading.OverBudget())) {
    Seat->Fail(*Launch.Fault);
    return Launch;
  }
  // Another release is only marked here; the launch still succeeds.
  Launch.Outdated = std::get<int32_t>(Answer) != ReleaseVersion;
  Seat->FLastDone = "the hello";
  Launch.Seat = std::move(Seat);
  return Launch;
}

TProtocolLaunch LaunchProtocolPlayer(const TProcessOptions& Options, const std::string& Text,
                                     int32_t Team, TUnitManager& Manager) {
  return FinishProtocolLaunch(StartProtocolPlayer(Options, Text, Team, Manager));
}

TProtocolSeat::TProtocolSeat(const TProcessOptions& Options, std::string Name, int32_t Team)
    : FOptions(Options), FName(std::move(Name)), FTeam(Team) {
  if (FOptions.Watch) FOptions.Watch(FHost, Team);
}

TProtocolSeat::~TProtocolSeat() {
  // Left alone, members go in reverse order of declaration, FRefusals and FOutput before FProcess.
  // The resets end the program first, while both still exist.
  FProcess.reset();
  FRefusals.reset();
  FOutput.reset();
}

TFaultReason TProtocolSeat::Initialize() {
  FHost.BeginEntry(TEntry::Initialize);
  return Serve(TEntry::Initialize, FSession.Initialize());
}

TFaultReason TProtocolSeat::Place(int32_t Team, const IWarUnitList* YourUnits,
                                  IWarField* WarField) {
  FHost.BeginEntry(TEntry::PlaceUnits);
  return Serve(TEntry::PlaceUnits, FSession.PlaceUnits(Team, *YourUnits, *WarField));
}

TFaultReason TProtocolSeat::Proceed(const IWarUnitList* YourUnits, const IEnemyUnitList* EnemyUnits,
                                    IWarField* WarField) {
  // Raised before the line is built, so the first call is turn 1 both in the line sent and in
  // fault reasons.
  ++FRound;
  FHost.BeginEntry(TEntry::Proceed2);
  return Serve(TEntry::Proceed2, FSession.Proceed(FRound, *YourUnits, *EnemyUnits, *WarField));
}

TFaultReason TProtocolSeat::Finalize() {
  FHost.BeginEntry(TEntry::Finalize);
  TFaultReason Fault = Serve(TEntry::Finalize, FSession.Finalize());
  if (!Fault) {
    // The end of its input tells the program to finish. It gets EndGrace to do so and is killed
    // after that; on a fault, Fail has killed it already.
    FProcess->CloseInput();
    if (!FProcess->Ended(EndGrace)) FProcess->Kill();
  }
  return Fault;
}

TFaultReason TProtocolSeat::Serve(TEntry Entry, const std::string& Line) {
  TFaultReason Fault = Exchange(Line, Entry, Where(Entry, FRound));
  // Done after a fault too, so that what the player wrote before it failed is still passed on.
  PassNotes(FOptions, *FOutput, FTeam, Entry);
  return Fault;
}

TFaultReason TProtocolSeat::Exchange(const std::string& Line, TEntry Entry,
                                     const std::string& Where) {
  if (FFault) return FFault;
  const TCallMeter Meter(FPlayer, Entry, BudgetFor(FOptions, Entry));
  std::string Text;
  // A line left over would be taken for the answer to this entry. A second "done" after turn 11
  // would end turn 12 at once and shift each later answer by one, so it is a fault.
  if (FProcess->HasOutput())
    return Fail("wrote a line after " + FLastDone + " was done: " + FProcess->Unread());
  TFaultReason Fault = Write(Line, Where, Meter);
  for (int32_t Number = 1; !Fault; ++Number) {
    if ((Fault = Read(Text, Number, Where, Meter))) break;
    const TProtocolReply Reply = Take(Text);
    // Looked at once more at the end, so that whether a call is over its budget does not depend
    // on when it was last looked at.
    if (std::holds_alternative<TProtocolDone>(Reply)) {
      if (TFaultReason Over = Meter.OverBudget()) Fault = Fail(std::move(*Over));
      break;
    }
    // What is neither done, a note nor a break must be an answer, as std::get throws otherwise; a
    // new kind of reply needs its own branch.
    if (const auto* Note = std::get_if<TProtocolNote>(&Reply))
      FOutput->Add(Note->Text + "\n");
    else if (const auto* Broken = std::get_if<TProtocolBreak>(&Reply))
      Fault = Fail("line " + std::to_string(Number) + " of " + Where + " " + Broken->Problem);
    else
      Fault = Write(std::get<TProtocolAnswer>(Reply).Line, Where, Meter);
  }
  FSession.EndEntry();
  FLastDone = Where;
  return Fault;
}

void TProtocolSeat::Identify(TCallMeter& Loading) {
  // When no process is known by the deadline, FPlayer stays as it was and loading goes on without
  // it.
  if (const std::optional<pid_t> Player = FRefusals->Player(Loading.Deadline())) {
    FPlayer = TProcessorClock(*Player);
    Loading.MeasureWhole(FPlayer);
  }
}

// Whatever answering the line raises was caused by the line, so it is this player's fault.
TProtocolReply TProtocolSeat::Take(const std::string& Line) {
  try {
    return FSession.Take(Line);
  } catch (const std::exception& Error) {
    // As a break it takes the usual way through Exchange, which adds the line number and the entry
    // and fails the player.
    return TProtocolBreak{"could not be answered: " + std::string(Error.what())};
  }
}

TFaultReason TProtocolSeat::Write(const std::string& Line, const std::string& Where,
                                  const TCallMeter& Meter) {
  switch (FProcess->WriteLine(Line, Meter.Deadline())) {
    case TLineProcess::TWrite::Written:
      return {};
    case TLineProcess::TWrite::Late:
      // Killing is the only way on: the pipe may hold half a line.
      return Fail(Meter.Silent());
    case TLineProcess::TWrite::Closed:
      break;
  }
  return Ended(Where);
}

TFaultReason TProtocolSeat::Read(std::string& Line, int32_t Number, const std::string& Where,
                                 const TCallMeter& Meter) {
  for (;;) {
    const auto Now = TLineProcess::TClock::now();
    if (Now >= Meter.Deadline()) return Fail(Meter.Silent());
    if (TFaultReason Over = Meter.OverBudget()) return Fail(std::move(*Over));
    // Waits in slices of LookEvery, so that a player that computes without writing is still
    // checked against its budget every 2 ms or so. Late therefore means just the end of a slice;
    // the real deadline is tested at the top of the loop. Part of a line that has come stays
    // buffered between slices.
    switch (FProcess->ReadLine(Line, std::min(Meter.Deadline(), Now + LookEvery))) {
      case TLineProcess::TRead::Line:
        return {};
      case TLineProcess::TRead::Late:
        continue;
      case TLineProcess::TRead::TooLong:
        return Fail("line " + std::to_string(Number) + " of " + Where + " is longer than " +
                    std::to_string(TLineProcess::MaxLine >> 20) + " MiB");
      case TLineProcess::TRead::Closed:
        return Ended(Where);
    }
  }
}

// The program no longer reads or writes: its exit is the reason when it has ended.
TFaultReason TProtocolSeat::Ended(const std::string& Where) {
  // A pipe can close a moment before the process can be reaped, hence the wait: an exit status
  // explains more than a closed pipe.
  if (const std::optional<int> Status = FProcess->Ended(ExitGrace))
    return Fail(EndedReason(*Status));
  return Fail("closed its standard output in " + Where);
}

TFaultReason TProtocolSeat::Fail(std::string Reason) {
  // The program is killed before its refusals are collected, so it adds no more meanwhile. Killing
  // one that has already been reaped just returns the stored status.
  FProcess->Kill();
  FFault = WithRefusals(std::move(Reason), FRefusals->Refused());
  return FFault;
}
