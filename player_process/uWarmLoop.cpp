#include "player_process/uWarmLoop.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>

#include "player_process/uLibraryForView.h"
#include "sandbox/uBareFork.h"
#include "sandbox/uDescriptorPassing.h"
#include "sandbox/uPagesAhead.h"
#include "sandbox/uRefusalRecord.h"
#include "sandbox/uSandbox.h"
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

// A player's process forked ahead of its order, which it awaits on its own socket: a fork costs
// most of a millisecond on a virtual machine, and so it is paid while a match plays, not while
// the host waits for its players.
struct TReady {
  pid_t Pid = -1;
  int Socket = -1;   // the warm process's end
  int Process = -1;  // a pidfd of it, which tells when it has ended; -1 where there is none
  // Made for the first match, it says whether it entered its sandbox ahead: a byte that the warm
  // process reads before it passes the order, since a socket closed with a byte unread resets
  // the connection, and the order with it.
  bool Reports = false;
};
// Both players of a match.
constexpr size_t ReadyProcesses = 2;
// When more matches follow, the players' processes of the next two are kept ready: entering the
// sandbox ahead takes a process some milliseconds, more under load than a short match plays, and
// an order that comes first waits for it.
constexpr size_t MatchesAhead = 2;

struct TWarm {
  int Socket;
  pid_t Host;
  TSandboxProbe Probe;
  TPlayOrder Play;
  TCompiledFilter Filter;
  bool Compiled;
  std::deque<TReady> Ready;  // the oldest first
  // Until the first order comes: its processes play at once, and copy no pages ahead of it.
  bool FirstMatch = true;
  // How many it keeps ready: those of the first match, and later those of the next ones when
  // the host said that more matches follow.
  size_t Wanted = ReadyProcesses;
};

// In the new process, a child of the host: it takes its descriptors and plays.
// Library: the library open for reading, for a process that entered its sandbox ahead.
// Network: the players' shared network, for a process that has not tried to enter its sandbox
// ahead.
[[noreturn]] void BecomePlayer(const TWarm& Warm, const TSeatOrder& Order, const int* Given,
                               int Library, int Network, bool EnteredAhead) {
  const int Output = Raised(Given[sdOutput], MovedAbove);
  const int Channel = Raised(Given[sdChannel], MovedAbove);
  const int Refusals = Raised(Given[sdRefusals], MovedAbove);
  Network = Raised(Network, MovedAbove);
  Library = Raised(Library, MovedAbove);
  if (EnteredAhead && Library < 0) _exit(127);
  if (dup2(Output, STDOUT_FILENO) < 0 || dup2(Output, STDERR_FILENO) < 0 ||
      dup2(Channel, pdChannel) < 0 || dup2(Refusals, pdRefusals) < 0 ||
      (Network >= 0 && dup2(Network, pdNetwork) < 0) ||
      (EnteredAhead && dup2(Library, pdLibrary) < 0))
    _exit(127);
  if (Network < 0) close(pdNetwork);
  if (!EnteredAhead) close(pdLibrary);
  close_range(pdLibrary + 1, ~0U, 0);
  // Where the host is, so that the library's path and the view's current folder mean the same
  // there; where the host's folder cannot be entered, the warm process's serves. A view entered
  // ahead makes the folder and enters it itself.
  if (!EnteredAhead && Order.Folder[0] != '\0' && chdir(Order.Folder.data()) != 0) errno = 0;
  _exit(Warm.Play(Order, {Warm.Probe.Layers, Network >= 0, Warm.Compiled ? &Warm.Filter : nullptr,
                          EnteredAhead}));
}

bool Complete(const TSeatOrder& Order) {
  return Order.Library.back() == '\0' && Order.Folder.back() == '\0' && Order.Library[0] != '\0';
}

// A new process holds none of the warm process's sockets, so that it sees the warm process go,
// and dies with the host.
void LeaveTheWarmProcess(const TWarm& Warm) {
  close(Warm.Socket);
  for (const TReady& Other : Warm.Ready)
    for (const int Descriptor : {Other.Socket, Other.Process})
      if (Descriptor >= 0) close(Descriptor);
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // The host may have ended before the line above, and then no signal comes.
  if (getppid() != Warm.Host) _exit(127);
  signal(SIGCHLD, SIG_DFL);
}

// The ready process, until its order comes (with its library open for reading when the probe
// found the namespaces); it copies its pages meanwhile, which the order's path would fault on.
[[noreturn]] void AwaitOrder(const TWarm& Warm, int Own) {
  LeaveTheWarmProcess(Warm);
  // Returns in the process inside, which awaits the order; on a failure the order is played as
  // it would be without. The attempt takes the shared network either way.
  const bool EnteredAhead = EnterSandboxAhead(Warm.Probe.Layers, Warm.Probe.Network).empty();
  const int Network = Warm.Probe.Layers & slNamespaces ? -1 : Warm.Probe.Network;
  // The first match's processes play at once: they say whether they got in, which the probe
  // awaits, and copy no pages ahead.
  if (Warm.FirstMatch) {
    const char In = EnteredAhead ? 1 : 0;
    if (send(Own, &In, 1, MSG_NOSIGNAL) != 1) _exit(127);
  } else {
    CopyPagesAhead();
  }
  TSeatOrder Order;
  int Given[SeatDescriptors + 1];
  size_t Count = SeatDescriptors + 1;
  const ssize_t Got = ReceiveWithDescriptors(Own, &Order, sizeof Order, Given, Count);
  close(Own);
  if (Got != ssize_t(sizeof Order) || Count < SeatDescriptors) _exit(127);
  BecomePlayer(Warm, Order, Given, Count > SeatDescriptors ? Given[SeatDescriptors] : -1, Network,
               EnteredAhead);
}

// A process made for an order that no ready process can play: it enters its whole sandbox once
// the order is known, as a ready process does where its attempt ahead failed.
TSeatStarted StartedAfterTheOrder(const TWarm& Warm, const TSeatOrder& Order, const int* Given) {
  const pid_t Pid = BareFork(/*AsSibling=*/true);
  if (Pid == 0) {
    LeaveTheWarmProcess(Warm);
    BecomePlayer(Warm, Order, Given, -1, Warm.Probe.Network, /*EnteredAhead=*/false);
  }
  return Pid < 0 ? TSeatStarted{-1, errno} : TSeatStarted{Pid, 0};
}

TReady MakeReady(const TWarm& Warm) {
  int Pair[2];
  if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, Pair) != 0) return {};
  const pid_t Pid = BareFork(/*AsSibling=*/true);
  if (Pid == 0) {
    close(Pair[0]);
    AwaitOrder(Warm, Pair[1]);
  }
  close(Pair[1]);
  if (Pid < 0) {
    close(Pair[0]);
    return {};
  }
  return {Pid, Raised(Pair[0], KeptAbove), Raised(int(syscall(SYS_pidfd_open, Pid, 0)), KeptAbove),
          Warm.FirstMatch};
}

// Whether a process that reports said it entered its sandbox ahead; false when it ended first.
bool SaysItIsIn(TReady& Ready) {
  Ready.Reports = false;
  pollfd Report{Ready.Socket, POLLIN, 0};
  const int Bound = int(std::chrono::milliseconds(SandboxEntryBound).count());
  char In = 0;
  return poll(&Report, 1, Bound) > 0 && recv(Ready.Socket, &In, 1, 0) == 1 && In == 1;
}

// Whether the process has ended: its sandbox's processes may still hold its socket for a while,
// but the host waits for this one.
bool Ended(const TReady& Ready) {
  pollfd Process{Ready.Process, POLLIN, 0};
  return Ready.Process >= 0 && poll(&Process, 1, 0) > 0;
}

bool OrderWaits(const TWarm& Warm) {
  pollfd Socket{Warm.Socket, POLLIN, 0};
  return poll(&Socket, 1, 0) != 0;
}

// Forks the processes that are missing, one at a time while no order waits: an order that comes
// meanwhile is served first.
void FillReady(TWarm& Warm) {
  while (Warm.Ready.size() < Warm.Wanted && !OrderWaits(Warm)) {
    const TReady Made = MakeReady(Warm);
    if (Made.Pid < 0) return;
    Warm.Ready.push_back(Made);
  }
}

// The probe's trial where the shared Network was made: the first match's processes, made at once
// as though the namespaces worked, and whether the oldest got in. Where it did not, they are let
// go (they end when their socket closes, as zombies of the host until it ends, on a machine whose
// kernel refuses the namespaces).
bool TriedAhead(TWarm& Warm, int Network) {
  Warm.Probe = {LayersWithoutNamespaces() | slNamespaces, Network};
  FillReady(Warm);
  const bool In = !Warm.Ready.empty() && SaysItIsIn(Warm.Ready.front());
  if (!In) {
    for (const TReady& Ready : Warm.Ready)
      for (const int Descriptor : {Ready.Socket, Ready.Process})
        if (Descriptor >= 0) close(Descriptor);
    Warm.Ready.clear();
  }
  Warm.Probe = {};
  return In;
}

// Hands the order to the oldest ready process, the likeliest to have entered its sandbox, or to a
// new one when none is left; one that has ended is passed over. Where the namespaces are entered
// ahead, the process is given the order resolved and its library open.
TSeatStarted Started(TWarm& Warm, const TSeatOrder& Order, const int* Given, size_t Count) {
  if (Count != SeatDescriptors || !Complete(Order)) return {-1, EINVAL};
  TSeatOrder Resolved = Order;
  int Passed[SeatDescriptors + 1];
  std::copy(Given, Given + Count, Passed);
  if (Warm.Probe.Layers & slNamespaces) {
    Passed[Count] = OpenLibraryForView(Resolved);
    if (Passed[Count] < 0) return StartedAfterTheOrder(Warm, Order, Given);
    ++Count;
  }
  TSeatStarted Answer{-1, EPIPE};
  for (size_t Tried = 0; Tried <= ReadyProcesses * MatchesAhead && Answer.Pid < 0; ++Tried) {
    if (Warm.Ready.empty()) Warm.Ready.push_back(MakeReady(Warm));
    TReady Ready = Warm.Ready.front();
    Warm.Ready.pop_front();
    if (Ready.Pid < 0) {
      Answer = {-1, errno};
      break;
    }
    if (Ready.Reports) SaysItIsIn(Ready);
    const bool Sent = !Ended(Ready) &&
                      SendWithDescriptors(Ready.Socket, &Resolved, sizeof Resolved, Passed, Count);
    close(Ready.Socket);
    if (Ready.Process >= 0) close(Ready.Process);
    if (Sent) Answer = {Ready.Pid, 0};
  }
  if (Count > SeatDescriptors) close(Passed[SeatDescriptors]);
  explicit_bzero(&Resolved, sizeof Resolved);
  return Answer;
}

}  // namespace

void ServeWarm(int Socket, TPlayOrder Play) {
  TWarm Warm{Raised(Socket, KeptAbove), getppid(), {}, Play, {}, false, {}};
  // Every player's process of a library installs the same filter: compiled here, once, while
  // the probe's children work.
  const TFilterOptions Filter{LayersWithoutNamespaces() & slRefusals ? pdRefusals : -1,
                              /*MayExec=*/false};
  Warm.Probe =
      ProbeSandbox([&] { Warm.Compiled = CompileSyscallFilter(Filter, Warm.Filter).empty(); },
                   [&](int Network) { return TriedAhead(Warm, Network); });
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
    FillReady(Warm);
    TSeatOrder Order;
    int Given[SeatDescriptors];
    size_t Count = SeatDescriptors;
    const ssize_t Got = ReceiveWithDescriptors(Warm.Socket, &Order, sizeof Order, Given, Count);
    // The host has closed its end: it needs no more players.
    if (Got <= 0) _exit(0);
    const TSeatStarted Answer =
        Got == sizeof Order ? Started(Warm, Order, Given, Count) : TSeatStarted{-1, EINVAL};
    if (Got == sizeof Order) Warm.Wanted = Order.MoreMatches ? ReadyProcesses * MatchesAhead : 0;
    Warm.FirstMatch = false;
    for (size_t I = 0; I < Count; ++I)
      close(Given[I]);
    explicit_bzero(&Order, sizeof Order);
    if (send(Warm.Socket, &Answer, sizeof Answer, MSG_NOSIGNAL) != ssize_t(sizeof Answer)) _exit(0);
  }
}
