#include "sandbox/uSandboxLevel.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include <functional>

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

// A child that makes the shared network namespace and sends it on the socket returned (or
// closes it when the namespace cannot be made); -1 when there is none.
int StartNetworkMaker(pid_t& Maker) {
  int Pair[2];
  if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, Pair) != 0) return -1;
  Maker = BareFork();
  if (Maker == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    close(Pair[0]);
    _exit(MakeSharedNetwork(Pair[1]).empty() ? 0 : 1);
  }
  close(Pair[1]);
  if (Maker > 0) return Pair[0];
  close(Pair[0]);
  return -1;
}

// The network namespace the maker sent; -1 when it could not make one.
int MadeNetwork(pid_t Maker, int Socket) {
  if (Socket < 0) return -1;
  const int Network = ReceiveDescriptor(Socket);
  close(Socket);
  if (ExitedWell(Maker)) return Network;
  if (Network >= 0) close(Network);
  return -1;
}

// A child that tries to enter the namespaces and the view of the files, joining Network (see
// EnterNamespaces); what fails there is said on no stream of ours.
pid_t StartTrial(int Network) {
  const pid_t Child = BareFork();
  if (Child == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    const int Null = open("/dev/null", O_RDWR);
    for (int Stream = 0; Stream < 3; ++Stream)
      dup2(Null, Stream);
    // Returns only in the process inside; the ones that hold the namespaces end as it does.
    _exit(EnterNamespaces({}, 1, Network).empty() ? 0 : 1);
  }
  return Child;
}

bool Entered(pid_t Trial) {
  return Trial > 0 && ExitedWell(Trial);
}

constexpr int WithSharedNetwork = 0, WithOwnNetwork = 3, WithoutNamespaces = 1;

}  // namespace

TSandboxProbe ProbeSandbox(const std::function<void()>& Meanwhile) {
  TSandboxProbe Probe;
  Probe.Layers = LayersWithoutNamespaces();
  // The namespaces but the network's are tried while the shared network namespace is made.
  pid_t Maker = -1;
  const int Socket = StartNetworkMaker(Maker);
  const pid_t Trial = StartTrial(CallersNetwork);
  if (Meanwhile) Meanwhile();
  Probe.Network = MadeNetwork(Maker, Socket);
  bool Namespaces = Entered(Trial);
  // Without it, every player makes a network namespace of its own: that is tried too.
  if (Namespaces && Probe.Network < 0) Namespaces = Entered(StartTrial(-1));
  if (Namespaces) {
    Probe.Layers |= slNamespaces;
  } else if (Probe.Network >= 0) {
    close(Probe.Network);
    Probe.Network = -1;
  }
  return Probe;
}

int ProbeSandboxStatus(int Socket) {
  const TSandboxProbe Probe = ProbeSandbox({});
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
