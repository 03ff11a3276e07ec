#include "sandbox/uSandboxLevel.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <iostream>
#include <mutex>
#include <vector>

#include "sandbox/uDescriptorPassing.h"
#include "sandbox/uLandlock.h"
#include "sandbox/uNamespaces.h"
#include "sandbox/uSandbox.h"
#include "sandbox/uSyscallFilter.h"

namespace {

// Whether Child, reaped here, exited with 0.
bool ExitedWell(pid_t Child) {
  int Status = 0;
  while (waitpid(Child, &Status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(Status) && WEXITSTATUS(Status) == 0;
}

// Runs Prober --probe-sandbox with nothing open but /dev/null and Socket, as its descriptor 3,
// on which it sends the shared network namespace; its exit status, or -1.
int ProberStatus(const std::filesystem::path& Prober, int Socket) {
  std::string Program = Prober.string(), Probe = "--probe-sandbox", Given = "3";
  char* Argv[] = {Program.data(), Probe.data(), Socket >= 0 ? Given.data() : nullptr, nullptr};
  const pid_t Child = fork();
  if (Child < 0) return -1;
  if (Child == 0) {
    const int Null = open("/dev/null", O_RDWR);
    for (int Stream = 0; Stream < 3; ++Stream)
      dup2(Null, Stream);
    if (Socket >= 0) dup2(Socket, 3);
    close_range(Socket >= 0 ? 4 : 3, ~0U, 0);
    execv(Argv[0], Argv);
    _exit(127);
  }
  int Status = 0;
  while (waitpid(Child, &Status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
}

// What the prober's status says: the namespaces work with the shared network namespace, or only
// with one of the player's own, or not at all.
constexpr int WithSharedNetwork = 0, WithOwnNetwork = 3;

struct TProbed {
  uint32_t Layers = 0;
  int Network = -1;
};

TProbed Probe(const std::filesystem::path& Prober) {
  TProbed Probed;
  int Pair[2];
  const bool Paired = socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, Pair) == 0;
  const int Status = ProberStatus(Prober, Paired ? Pair[1] : -1);
  if (Paired) {
    close(Pair[1]);
    Probed.Network = ReceiveDescriptor(Pair[0]);
    close(Pair[0]);
  }
  if (Status != WithSharedNetwork && Probed.Network >= 0) {
    close(Probed.Network);
    Probed.Network = -1;
  }
  if (Status == WithSharedNetwork || Status == WithOwnNetwork) Probed.Layers |= slNamespaces;
  if (LandlockAbi() > 0) Probed.Layers |= slLandlock;
  if (RefusalsCanBeRecorded()) Probed.Layers |= slRefusals;
  return Probed;
}

// The shared network namespace, made by a child; -1 when it cannot be made.
int MadeNetwork() {
  int Pair[2];
  if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, Pair) != 0) return -1;
  const pid_t Child = fork();
  if (Child == 0) {
    close(Pair[0]);
    _exit(MakeSharedNetwork(Pair[1]).empty() ? 0 : 1);
  }
  close(Pair[1]);
  const int Network = Child > 0 && ExitedWell(Child) ? ReceiveDescriptor(Pair[0]) : -1;
  close(Pair[0]);
  return Network;
}

const TProbed& Probed(const std::filesystem::path& Prober) {
  static std::once_flag Once;
  static TProbed Found;
  std::call_once(Once, [&] {
    Found = Probe(Prober);
    if (const std::string Missing = MissingSandboxLayers(Found.Layers); !Missing.empty())
      std::cerr << "arena: the players' sandbox has " << Missing
                << " on this machine; players play with the other layers\n";
  });
  return Found;
}

}  // namespace

uint32_t AvailableSandboxLayers(const std::filesystem::path& Prober) {
  return Probed(Prober).Layers;
}

int SharedNetwork(const std::filesystem::path& Prober) {
  return Probed(Prober).Network;
}

int ProbeSandbox(int Socket) {
  const int Network = Socket >= 0 ? MadeNetwork() : -1;
  if (Network >= 0) SendDescriptor(Socket, Network);
  if (Socket >= 0) close(Socket);
  // Entered here, not in a child: a child of a program under ThreadSanitizer has the sanitizer's
  // thread, and a process with threads cannot enter a user namespace. The status is the one of
  // the process inside.
  TSandboxOptions Options;
  Options.Layers = slNamespaces;
  Options.Network = Network;
  if (!EnterSandbox(Options).empty()) return 1;
  return Network >= 0 ? WithSharedNetwork : WithOwnNetwork;
}

std::string SandboxLevelName(uint32_t Layers) {
  return (Layers & AllSandboxLayers) == AllSandboxLayers ? "full" : "partial";
}

std::string MissingSandboxLayers(uint32_t Layers) {
  std::string Missing;
  const auto Add = [&](uint32_t Layer, const char* Words) {
    if (!(Layers & Layer)) Missing += (Missing.empty() ? "" : ", ") + std::string(Words);
  };
  Add(slNamespaces, "no user namespaces");
  Add(slLandlock, "no Landlock");
  Add(slRefusals, "no record of refused system calls");
  return Missing;
}
