#include "player_process/uWarmLoop.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "sandbox/uBareFork.h"
#include "sandbox/uDescriptorPassing.h"
#include "sandbox/uSandboxLevel.h"

namespace {

// Where the warm process keeps its own descriptors, and where a new process first moves the
// ones it is given, so that none is overwritten by another before it is in place.
constexpr int KeptAbove = 10;
constexpr int MovedAbove = 20;

int Raised(int Descriptor, int Above) {
  if (Descriptor < 0) return Descriptor;
  const int Moved = fcntl(Descriptor, F_DUPFD_CLOEXEC, Above);
  close(Descriptor);
  return Moved;
}

struct TWarm {
  int Socket;
  pid_t Host;
  TSandboxProbe Probe;
  TPlayOrder Play;
  TCompiledFilter Filter;
  bool Compiled;
};

// In the new process, a child of the host: it takes its descriptors and plays.
[[noreturn]] void BecomePlayer(const TWarm& Warm, const TSeatOrder& Order, const int* Given) {
  close(Warm.Socket);
  signal(SIGCHLD, SIG_DFL);
  const int Output = Raised(Given[sdOutput], MovedAbove);
  const int Channel = Raised(Given[sdChannel], MovedAbove);
  const int Refusals = Raised(Given[sdRefusals], MovedAbove);
  const int Network = Raised(Warm.Probe.Network, MovedAbove);
  if (dup2(Output, STDOUT_FILENO) < 0 || dup2(Output, STDERR_FILENO) < 0 ||
      dup2(Channel, pdChannel) < 0 || dup2(Refusals, pdRefusals) < 0 ||
      (Network >= 0 && dup2(Network, pdNetwork) < 0))
    _exit(127);
  close_range(pdNetwork + (Network >= 0 ? 1 : 0), ~0U, 0);
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // The host may have ended before the line above, and then no signal comes.
  if (getppid() != Warm.Host) _exit(127);
  // Where the host is, so that the library's path and the view's current folder mean the same
  // there; where the host's folder cannot be entered, the warm process's serves.
  if (Order.Folder[0] != '\0' && chdir(Order.Folder.data()) != 0) errno = 0;
  _exit(
      Warm.Play(Order, {Warm.Probe.Layers, Network >= 0, Warm.Compiled ? &Warm.Filter : nullptr}));
}

bool Complete(const TSeatOrder& Order) {
  return Order.Library.back() == '\0' && Order.Folder.back() == '\0' && Order.Library[0] != '\0';
}

TSeatStarted Started(const TWarm& Warm, const TSeatOrder& Order, const int* Given, size_t Count) {
  if (Count != SeatDescriptors || !Complete(Order)) return {-1, EINVAL};
  const pid_t Pid = BareFork(/*AsSibling=*/true);
  if (Pid == 0) BecomePlayer(Warm, Order, Given);
  if (Pid < 0) return {-1, errno};
  return {Pid, 0};
}

}  // namespace

void ServeWarm(int Socket, TPlayOrder Play) {
  TWarm Warm{Raised(Socket, KeptAbove), getppid(), {}, Play, {}, false};
  // Every player's process of a library installs the same filter: compiled here, once, while
  // the probe's children work.
  const TFilterOptions Filter{LayersWithoutNamespaces() & slRefusals ? pdRefusals : -1,
                              /*MayExec=*/false};
  Warm.Probe =
      ProbeSandbox([&] { Warm.Compiled = CompileSyscallFilter(Filter, Warm.Filter).empty(); });
  Warm.Probe.Network = Raised(Warm.Probe.Network, KeptAbove);
  // The probe's processes end by themselves: the kernel reaps them, and every later child of the
  // warm process (the players' processes are the host's children).
  signal(SIGCHLD, SIG_IGN);
  while (waitpid(-1, nullptr, WNOHANG) > 0) {
  }
  const TWarmHello Hello{Warm.Probe.Layers, Warm.Probe.Network >= 0 ? 1u : 0u};
  if (!SendWithDescriptors(Warm.Socket, &Hello, sizeof Hello, &Warm.Probe.Network,
                           Hello.HasNetwork))
    _exit(1);
  for (;;) {
    TSeatOrder Order;
    int Given[SeatDescriptors];
    size_t Count = SeatDescriptors;
    const ssize_t Got = ReceiveWithDescriptors(Warm.Socket, &Order, sizeof Order, Given, Count);
    // The host has closed its end: it needs no more players.
    if (Got <= 0) _exit(0);
    const TSeatStarted Answer =
        Got == sizeof Order ? Started(Warm, Order, Given, Count) : TSeatStarted{-1, EINVAL};
    for (size_t I = 0; I < Count; ++I)
      close(Given[I]);
    explicit_bzero(&Order, sizeof Order);
    if (send(Warm.Socket, &Answer, sizeof Answer, MSG_NOSIGNAL) != ssize_t(sizeof Answer)) _exit(0);
  }
}
