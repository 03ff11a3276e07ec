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

#include "base/uVersion.h"
#include "player_process/uChannel.h"
#include "player_process/uFaultReasons.h"
#include "player_process/uStandIns.h"
#include "sandbox/uSandbox.h"
#include "sandbox/uSandboxLevel.h"

namespace {

constexpr const char* Usage =
    R"(Usage: arena-player --channel FD [--refusals FD] [--network FD] [--layers N]
                    [--memory-limit MIB] [--cpu-seconds S] PLAYER.dll
       arena-player --probe-sandbox [FD]

Plays one player library in a process of its own for arena-run and the arena window, which start
it; it is not meant to be started by hand. FD is the channel's shared memory, which the host
passes open. The process enters its sandbox (see the README), loads PLAYER.dll there and calls
its entry points when the host asks.

  --channel FD        the channel's file descriptor
  --refusals FD       a Unix socket on which the sandbox sends the host its listener for refused
                      system calls
  --network FD        the players' shared network namespace, which the process joins
  --layers N          the sandbox's layers to enter besides those always entered: 1 namespaces,
                      2 Landlock, 4 the record of refused calls, added up (default 0)
  --memory-limit MIB  the address space the process may use (default 1024)
  --cpu-seconds S     the CPU time the process may use (default 3600)
  --probe-sandbox [FD]  makes the players' shared network namespace and sends it on the Unix
                      socket FD, then exits with 0 when the namespaces and the view of the files
                      can be entered joining it, 3 when with a network of their own, else 1
  --help              this text
  --version           the version
)";

struct TArguments {
  int Channel = -1;
  int Refusals = -1;
  int Network = -1;
  uint32_t Layers = 0;
  int64_t MemoryMiB = 1024;
  int64_t CpuSeconds = 3600;
  std::string Library;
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

bool ParseArguments(int argc, char** argv, TArguments& Arguments) {
  for (int I = 1; I < argc; ++I) {
    const std::string Argument = argv[I];
    const bool HasValue = I + 1 < argc;
    if (Argument == "--channel" && HasValue)
      Arguments.Channel = std::stoi(argv[++I]);
    else if (Argument == "--refusals" && HasValue)
      Arguments.Refusals = std::stoi(argv[++I]);
    else if (Argument == "--network" && HasValue)
      Arguments.Network = std::stoi(argv[++I]);
    else if (Argument == "--layers" && HasValue)
      Arguments.Layers = uint32_t(std::stoul(argv[++I]));
    else if (Argument == "--memory-limit" && HasValue)
      Arguments.MemoryMiB = std::stoll(argv[++I]);
    else if (Argument == "--cpu-seconds" && HasValue)
      Arguments.CpuSeconds = std::stoll(argv[++I]);
    else if (Argument.starts_with("-") || !Arguments.Library.empty())
      return false;
    else
      Arguments.Library = Argument;
  }
  return Arguments.Channel >= 0 && !Arguments.Library.empty();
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
  if (argc == 2 && std::string(argv[1]) == "--help") {
    std::cout << Usage;
    return 0;
  }
  if (argc == 2 && std::string(argv[1]) == "--version") {
    std::cout << "arena-player " << ARENA_VERSION << '\n';
    return 0;
  }
  if (argc >= 2 && std::string(argv[1]) == "--probe-sandbox")
    _exit(ProbeSandbox(argc == 3 ? std::atoi(argv[2]) : -1));
  TArguments Arguments;
  try {
    if (!ParseArguments(argc, argv, Arguments)) throw std::invalid_argument("usage");
  } catch (const std::exception&) {
    std::cerr << "arena-player: a bad command line\nTry 'arena-player --help'.\n";
    return 2;
  }
  void* Memory = mmap(nullptr, sizeof(TChannelBlock), PROT_READ | PROT_WRITE, MAP_SHARED,
                      Arguments.Channel, 0);
  if (Memory == MAP_FAILED) {
    std::perror("arena-player: the channel");
    return 2;
  }
  close(Arguments.Channel);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  TSandboxOptions Sandbox;
  Sandbox.Limits.MemoryMiB = Arguments.MemoryMiB;
  Sandbox.Limits.CpuSeconds = Arguments.CpuSeconds;
  Sandbox.Layers = Arguments.Layers;
  // Shown and opened where the path leads, its links and ".." resolved as outside the view.
  std::error_code Unresolved;
  if (std::filesystem::path Resolved = std::filesystem::canonical(Arguments.Library, Unresolved);
      !Unresolved)
    Arguments.Library = Resolved.string();
  Sandbox.Shown = {Arguments.Library};
  Sandbox.RefusalSocket = Arguments.Refusals;
  Sandbox.Network = Arguments.Network;
  if (const std::string Problem = EnterSandbox(Sandbox); !Problem.empty()) {
    std::cerr << "arena-player: the sandbox failed: " << Problem << '\n';
    return 2;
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
  for (;;) {
    Channel.Wait();
    const TMessage Call = Channel.Received();
    if (Call.Kind != TMessageKind::Call) break;
    Serve(Library, Call, StandIns);
  }
  std::fflush(nullptr);
  _exit(0);
}
