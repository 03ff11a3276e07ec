#include "sandbox/uSandboxLevel.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "sandbox/uBareFork.h"
#include "sandbox/uDescriptorPassing.h"
#include "sandbox/uLandlock.h"
#include "sandbox/uNamespaces.h"
#include "sandbox/uSyscallFilter.h"

namespace {

// Whether Child, reaped here, exited with 0.
bool ExitedWell(pid_t Child) {
  int Status = 0;
  while (waitpid(Child, &Status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(Status) && WEXITSTATUS(Status) == 0;
}

// The shared network namespace, made by a child; -1 when it cannot be made.
int MadeNetwork() {
  int Pair[2];
  if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, Pair) != 0) return -1;
  const pid_t Child = BareFork();
  if (Child == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    close(Pair[0]);
    _exit(MakeSharedNetwork(Pair[1]).empty() ? 0 : 1);
  }
  close(Pair[1]);
  const int Network = Child > 0 && ExitedWell(Child) ? ReceiveDescriptor(Pair[0]) : -1;
  close(Pair[0]);
  return Network;
}

// Whether a child can enter the namespaces and the view of the files, joining Network unless it
// is -1. What fails there is said on no stream of ours.
bool NamespacesEntered(int Network) {
  const pid_t Child = BareFork();
  if (Child == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    const int Null = open("/dev/null", O_RDWR);
    for (int Stream = 0; Stream < 3; ++Stream)
      dup2(Null, Stream);
    // Returns only in the process inside; the ones that hold the namespaces end as it does.
    const int Joined = Network >= 0 ? fcntl(Network, F_DUPFD_CLOEXEC, 0) : -1;
    _exit(EnterNamespaces({}, 1, Joined).empty() ? 0 : 1);
  }
  return Child > 0 && ExitedWell(Child);
}

constexpr int WithSharedNetwork = 0, WithOwnNetwork = 3, WithoutNamespaces = 1;

}  // namespace

TSandboxProbe ProbeSandbox() {
  TSandboxProbe Probe;
  Probe.Layers = LayersWithoutNamespaces();
  Probe.Network = MadeNetwork();
  if (NamespacesEntered(Probe.Network)) {
    Probe.Layers |= slNamespaces;
  } else if (Probe.Network >= 0) {
    close(Probe.Network);
    Probe.Network = -1;
  }
  return Probe;
}

int ProbeSandboxStatus(int Socket) {
  const TSandboxProbe Probe = ProbeSandbox();
  if (Socket >= 0) {
    if (Probe.Network >= 0) SendDescriptor(Socket, Probe.Network);
    close(Socket);
  }
  if (!(Probe.Layers & slNamespaces)) return WithoutNamespaces;
  return Probe.Network >= 0 ? WithSharedNetwork : WithOwnNetwork;
}

uint32_t LayersWithoutNamespaces() {
  uint32_t Layers = 0;
  if (LandlockAbi() > 0) Layers |= slLandlock;
  if (RefusalsCanBeRecorded()) Layers |= slRefusals;
  return Layers;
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
