#include "sandbox/uSandboxLevel.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include <functional>

#include "sandbox/uBareFork.h"
#include "sandbox/uDescriptorPassing.h"
#include "sandbox/uLandlock.h"
#include "sandbox/uNamespaces.h"
#include "sandbox/uSyscallFilter.h"

namespace {

// A child that makes the shared network namespace and sends it on the socket returned, which is
// closed without it when the namespace cannot be made; -1 when there is no child.
int StartNetworkMaker() {
  int Pair[2];
  if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, Pair) != 0) return -1;
  const pid_t Maker = BareFork();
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

// The network namespace the maker sent; -1 when it made none.
int MadeNetwork(int Socket) {
  if (Socket < 0) return -1;
  const int Network = ReceiveDescriptor(Socket);
  close(Socket);
  return Network;
}

// A child that tries to enter the namespaces and the view of the files, joining Network (see
// EnterNamespaces); what fails there is said on no stream of ours. The process inside says it is
// in with a byte on the pipe returned, which is closed without one when the trial failed; -1
// when there is no child.
int StartTrial(int Network) {
  int Pipe[2];
  if (pipe2(Pipe, O_CLOEXEC) != 0) return -1;
  const pid_t Child = BareFork();
  if (Child == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    close(Pipe[0]);
    const int Null = open("/dev/null", O_RDWR);
    for (int Stream = 0; Stream < 3; ++Stream)
      dup2(Null, Stream);
    // Returns only in the process inside; the ones that hold the namespaces end as it does.
    if (!EnterNamespaces({}, 1, Network).empty()) _exit(1);
    const char In = 1;
    _exit(write(Pipe[1], &In, 1) == 1 ? 0 : 1);
  }
  close(Pipe[1]);
  if (Child > 0) return Pipe[0];
  close(Pipe[0]);
  return -1;
}

bool Entered(int Trial) {
  if (Trial < 0) return false;
  char In = 0;
  ssize_t Got;
  do
    Got = read(Trial, &In, 1);
  while (Got < 0 && errno == EINTR);
  close(Trial);
  return Got == 1;
}

constexpr int WithSharedNetwork = 0, WithOwnNetwork = 3, WithoutNamespaces = 1;

}  // namespace

TSandboxProbe ProbeSandbox(const std::function<void()>& Meanwhile, const TTrialAhead& TryAhead) {
  TSandboxProbe Probe;
  Probe.Layers = LayersWithoutNamespaces();
  const int Socket = StartNetworkMaker();
  // Without the caller's own trial, the namespaces but the network's are tried while the shared
  // network namespace is made.
  const int Trial = TryAhead ? -1 : StartTrial(CallersNetwork);
  if (Meanwhile) Meanwhile();
  Probe.Network = MadeNetwork(Socket);
  bool Namespaces = TryAhead ? Probe.Network >= 0 && TryAhead(Probe.Network) : Entered(Trial);
  // Without it, every player makes a network namespace of its own: that is tried too.
  if (Probe.Network < 0 && (Namespaces || TryAhead)) Namespaces = Entered(StartTrial(-1));
  if (Namespaces) {
    Probe.Layers |= slNamespaces;
  } else if (Probe.Network >= 0) {
    close(Probe.Network);
    Probe.Network = -1;
  }
  return Probe;
}

int ProbeSandboxStatus(int Socket) {
  const TSandboxProbe Probe = ProbeSandbox({}, {});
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
