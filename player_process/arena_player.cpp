// arena-player: the process in which one player library plays one match. The host starts it with
// the channel's shared memory as a file descriptor; it enters its sandbox, loads the library,
// reports what the library exports and then calls its entry points as the host asks, handing it
// stand-ins for the host's objects. It exports "GetReleaseVersion" and "GetUnits" to the library
// as the host itself does. Run with --help for the command line.
#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "base/uCommandLine.h"
#include "base/uStrToInt.h"
#include "base/uVersion.h"
#include "player_process/uChannel.h"
#include "player_process/uFaultReasons.h"
#include "player_process/uStandIns.h"
#include "player_process/uWarmLoop.h"
#include "sandbox/uSandbox.h"
#include "sandbox/uSandboxLevel.h"

namespace {

constexpr const char* Head =
    R"(Usage: arena-player --channel FD [--refusals FD] [--network FD] [--layers N]
                    [--memory-limit MIB] [--cpu-seconds S] PLAYER.dll
       arena-player --warm FD
       arena-player --probe-sandbox [FD]

Plays one player library in a process of its own for arena-run and the arena window, which start
it; it is not meant to be started by hand. FD is the channel's shared memory, which the host
passes open. The process enters its sandbox (see the README), loads PLAYER.dll there and calls
its entry points when the host asks. With --warm it stays, already loaded and linked, and starts
such a process for every player the host seats, each made anew from a copy of itself.

)";

constexpr int ExitBadCommandLine = 2;

struct TArguments {
  int Channel = -1;
  int Refusals = -1;
  int Network = -1;
  uint32_t Layers = 0;
  int64_t MemoryMiB = 1024;
  int64_t CpuSeconds = 3600;
  std::string Library;
  const TCompiledFilter* Filter = nullptr;  // compiled by the warm process
  bool EnteredAhead = false;                // the warm process's copy entered the sandbox ahead
  int LibraryCopied = -1;  // then the library open for reading, whose bytes the view shows
  std::string Folder;      // and the host's folder, made in the view
};

TStandIns* GStandIns = nullptr;

struct TLibrary {
  void* Handle = nullptr;
  TProceedProcedure Proceed = nullptr;
  TPlaceProcedure Place = nullptr;
  TSimpleProcedure Initialize = nullptr;
  TSimpleProcedure Finalize = nullptr;
};

template <class TProcedure>
TProcedure Lookup(void* Handle, const char* Name) {
  return reinterpret_cast<TProcedure>(dlsym(Handle, Name));
}

void SetText(TMessage& Message, const std::string& Text) {
  const size_t Length = std::min(Text.size(), Message.Text.size() - 1);
  std::memcpy(Message.Text.data(), Text.data(), Length);
  Message.Text[Length] = '\0';
}

// Loads the library and fills in the Loaded message. Static constructors run here, sandboxed.
TLibrary Load(const std::string& Path, TMessage& Message) {
  TLibrary Library;
  Message = TMessage{};
  Message.Kind = TMessageKind::Loaded;
  Library.Handle = dlopen(Path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!Library.Handle) {
    const char* Error = dlerror();
    SetText(Message, Error ? Error : "it cannot be loaded");
    return Library;
  }
  Message.LoadedOk = 1;
  // dlsym on the handle searches the library first: this is the player's own function.
  if (const auto Version = Lookup<int32_t (*)()>(Library.Handle, "GetReleaseVersion")) {
    Message.Exports |= exReleaseVersion;
    Message.Version = Version();
  }
  Library.Proceed = Lookup<TProceedProcedure>(Library.Handle, "Proceed2");
  Library.Place = Lookup<TPlaceProcedure>(Library.Handle, "PlaceUnits");
  Library.Initialize = Lookup<TSimpleProcedure>(Library.Handle, "Initialize");
  Library.Finalize = Lookup<TSimpleProcedure>(Library.Handle, "Finalize");
  if (Library.Proceed) Message.Exports |= exProceed;
  if (Library.Place) Message.Exports |= exPlace;
  if (Library.Initialize) Message.Exports |= exInitialize;
  if (Library.Finalize) Message.Exports |= exFinalize;
  return Library;
}

void CallEntry(const TLibrary& Library, const TMessage& Call, TStandIns& StandIns) {
  const auto& [First, Second, Third] = Call.Arguments;
  switch (Call.Entry) {
    case TEntry::Initialize:
      if (Library.Initialize) Library.Initialize();
      break;
    case TEntry::PlaceUnits:
      if (Library.Place) Library.Place(Call.Team, StandIns.OwnList(First), StandIns.Field(Third));
      break;
    case TEntry::Proceed2:
      if (Library.Proceed)
        Library.Proceed(StandIns.OwnList(First), StandIns.EnemyList(Second), StandIns.Field(Third));
      break;
    case TEntry::Finalize:
      if (Library.Finalize) Library.Finalize();
      break;
    case TEntry::Load:
      break;
  }
}

// Runs one entry call; whatever it raises is reported, and the host ends the process.
void Serve(const TLibrary& Library, const TMessage& Call, TStandIns& StandIns) {
  StandIns.BeginCall();
  try {
    CallEntry(Library, Call, StandIns);
  } catch (const std::bad_alloc&) {
    StandIns.EndCall(TMessageKind::OutOfMemory);
    return;
  } catch (...) {
    StandIns.EndCall(TMessageKind::Threw, ThrownReason());
    return;
  }
  std::fflush(nullptr);
  StandIns.EndCall(TMessageKind::Returned);
}

// Plays Arguments.Library in this process: enters the sandbox, loads the library there and
// serves the host's calls until it is told to end; the exit status.
int Play(TArguments Arguments) {
  void* Memory = mmap(nullptr, sizeof(TChannelBlock), PROT_READ | PROT_WRITE, MAP_SHARED,
                      Arguments.Channel, 0);
  if (Memory == MAP_FAILED) {
    std::perror("arena-player: the channel");
    return ExitBadCommandLine;
  }
  close(Arguments.Channel);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  TSandboxOptions Sandbox;
  Sandbox.Limits.MemoryMiB = Arguments.MemoryMiB;
  Sandbox.Limits.CpuSeconds = Arguments.CpuSeconds;
  Sandbox.Layers = Arguments.Layers;
  // Shown and opened where the path leads, its links and ".." resolved as outside the view (by
  // the warm process already for a view entered ahead).
  std::error_code Unresolved;
  if (!Arguments.EnteredAhead)
    if (std::filesystem::path Resolved = std::filesystem::canonical(Arguments.Library, Unresolved);
        !Unresolved)
      Arguments.Library = Resolved.string();
  Sandbox.Shown = {Arguments.Library};
  Sandbox.RefusalSocket = Arguments.Refusals;
  Sandbox.Network = Arguments.Network;
  Sandbox.Filter = Arguments.Filter;
  Sandbox.EnteredAhead = Arguments.EnteredAhead;
  if (Arguments.EnteredAhead) Sandbox.Copied = {{Arguments.Library, Arguments.LibraryCopied}};
  Sandbox.Here = Arguments.Folder;
  if (const std::string Problem = EnterSandbox(Sandbox); !Problem.empty()) {
    std::cerr << "arena-player: the sandbox failed: " << Problem << '\n';
    return ExitBadCommandLine;
  }
  TChannel Channel(static_cast<TChannelBlock*>(Memory), TSide::Player);
  Channel.Wait();
  TStandIns StandIns(Channel);
  GStandIns = &StandIns;
  TLibrary Library;
  try {
    Library = Load(Arguments.Library, Channel.Message());
  } catch (...) {
    Channel.Message().Kind = TMessageKind::Threw;
    SetText(Channel.Message(), ThrownReason());
  }
  Channel.Pass();
  for (TEntry Served = TEntry::Load;;) {
    // Only the end of the match follows Finalize: a spin for it would burn a CPU that the
    // arena, tearing the match down, or another match could use.
    if (Served == TEntry::Finalize)
      Channel.Rest();
    else
      Channel.Wait();
    const TMessage Call = Channel.Received();
    if (Call.Kind != TMessageKind::Call) break;
    Serve(Library, Call, StandIns);
    Served = Call.Entry;
  }
  std::fflush(nullptr);
  return 0;
}

// A seat the warm process was ordered to start, played in the new process it made.
int PlayOrder(const TSeatOrder& Order, const TWarmFindings& Found) {
  TArguments Arguments;
  Arguments.Channel = pdChannel;
  Arguments.Refusals = pdRefusals;
  Arguments.Network = Found.Network ? pdNetwork : -1;
  Arguments.Layers = Found.Layers;
  Arguments.Filter = Found.Filter;
  Arguments.EnteredAhead = Found.EnteredAhead;
  if (Found.EnteredAhead) {
    Arguments.LibraryCopied = pdLibrary;
    Arguments.Folder = Order.Folder.data();
  }
  Arguments.MemoryMiB = Order.MemoryMiB;
  Arguments.CpuSeconds = Order.CpuSeconds;
  Arguments.Library = Order.Library.data();
  return Play(std::move(Arguments));
}

// What the command line asks for besides playing.
struct TModes {
  bool Help = false, Version = false, Probe = false;
  int Warm = -1;
  std::vector<std::string> Positionals;
};

// The options, read into Arguments and Modes.
void Describe(TCommandLine& Line, TArguments& Arguments, TModes& Modes) {
  const auto Number = [](auto& Target) {
    return [&Target](const std::string& Value) { Target = StrToInt(Value); };
  };
  Line.Value("--channel", "FD", "the channel's file descriptor", Number(Arguments.Channel));
  Line.Value("--refusals", "FD",
             "a Unix socket on which the sandbox sends the host its listener for refused\n"
             "system calls",
             Number(Arguments.Refusals));
  Line.Value("--network", "FD", "the players' shared network namespace, which the process joins",
             Number(Arguments.Network));
  Line.Value(
      "--layers", "N",
      "the sandbox's layers to enter besides those always entered: 1 namespaces,\n"
      "2 Landlock, 4 the record of refused calls, added up (default {default})",
      [&](const std::string& Value) { Arguments.Layers = uint32_t(StrToInt(Value)); },
      std::to_string(Arguments.Layers));
  Line.Value("--memory-limit", "MIB", "the address space the process may use (default {default})",
             Number(Arguments.MemoryMiB), std::to_string(Arguments.MemoryMiB));
  Line.Value("--cpu-seconds", "S", "the CPU time the process may use (default {default})",
             Number(Arguments.CpuSeconds), std::to_string(Arguments.CpuSeconds));
  Line.Value("--warm", "FD",
             "stays and serves the host on the Unix socket FD: probes the sandbox, says\n"
             "what it found, then starts a player's process for each seat the host orders,\n"
             "until the host closes the socket",
             Number(Modes.Warm));
  Line.Flag("--probe-sandbox", Modes.Probe, "");
  Line.Entry("--probe-sandbox [FD]",
             "makes the players' shared network namespace and sends it on the Unix\n"
             "socket FD, then exits with 0 when the namespaces and the view of the files\n"
             "can be entered joining it, 3 when with a network of their own, else 1");
  Line.HelpAndVersion(Modes.Help, Modes.Version, "arena-player");
  Line.Positionals(Modes.Positionals);
}

int BadCommandLine(const std::string& Problem) {
  std::cerr << "arena-player: a bad command line: " << Problem << "\nTry 'arena-player --help'.\n";
  return ExitBadCommandLine;
}

}  // namespace

extern "C" int32_t GetReleaseVersion() {
  return ReleaseVersion;
}

extern "C" void GetUnits(const IWarUnitList** YourUnits, const IEnemyUnitList** EnemyUnits,
                         IWarField** WarField) {
  if (GStandIns) {
    GStandIns->GetUnits(YourUnits, EnemyUnits, WarField);
    return;
  }
  if (YourUnits) *YourUnits = nullptr;
  if (EnemyUnits) *EnemyUnits = nullptr;
  if (WarField) *WarField = nullptr;
}

int main(int argc, char** argv) {
  TArguments Arguments;
  TModes Modes;
  TCommandLine Line("arena-player", Head, "", 22);
  Describe(Line, Arguments, Modes);
  try {
    Line.Parse(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::exception& Error) {
    return BadCommandLine(Error.what());
  }
  if (Modes.Help) {
    std::cout << Line.Help();
    return 0;
  }
  if (Modes.Version) {
    std::cout << VersionLine("arena-player") << '\n';
    return 0;
  }
  if (Modes.Probe) {
    if (Modes.Positionals.size() > 1) return BadCommandLine("--probe-sandbox takes one socket");
    try {
      _exit(ProbeSandboxStatus(Modes.Positionals.empty() ? -1 : StrToInt(Modes.Positionals[0])));
    } catch (const std::exception& Error) {
      return BadCommandLine(Error.what());
    }
  }
  if (Modes.Warm >= 0) ServeWarm(Modes.Warm, PlayOrder);
  if (Modes.Positionals.size() != 1) return BadCommandLine("one player library is wanted");
  if (Arguments.Channel < 0) return BadCommandLine("--channel is wanted");
  Arguments.Library = Modes.Positionals[0];
  _exit(Play(std::move(Arguments)));
}
