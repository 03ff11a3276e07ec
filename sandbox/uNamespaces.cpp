#include "sandbox/uNamespaces.h"

#include <fcntl.h>
#include <linux/nsfs.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/uProcessStart.h"
#include "sandbox/uDescriptorPassing.h"
#include "sandbox/uSystemError.h"

namespace {

constexpr int Namespaces =
    CLONE_NEWUSER | CLONE_NEWPID | CLONE_NEWNS | CLONE_NEWIPC | CLONE_NEWUTS | CLONE_NEWNET;

bool WriteFile(const char* Path, const std::string& Text) {
  const int File = open(Path, O_WRONLY | O_CLOEXEC);
  if (File < 0) return false;
  const bool Written = write(File, Text.data(), Text.size()) == ssize_t(Text.size());
  close(File);
  return Written;
}

// The namespace's one user and one group are the process's own, as they are outside. The process
// files of a process that is not dumpable belong to root, so it is dumpable while it writes its own
// maps.
std::string MapIds(unsigned User, unsigned Group) {
  prctl(PR_SET_DUMPABLE, 1, 0, 0, 0);
  const auto Map = [](unsigned Id) {
    return std::to_string(Id) + " " + std::to_string(Id) + " 1\n";
  };
  const bool Mapped = WriteFile("/proc/self/setgroups", "deny") &&
                      WriteFile("/proc/self/uid_map", Map(User)) &&
                      WriteFile("/proc/self/gid_map", Map(Group));
  const int Error = errno;
  prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
  errno = Error;
  return Mapped ? std::string() : Failed("the id map");
}

// A host run as root: its player's namespace maps root to root, for building the view from files
// that only root may reach, and nobody to nobody, whom the player becomes. Only a process outside
// the namespace may write such a map: this one, a child that waits on Go until its parent has
// made the namespace.
[[noreturn]] void MapRootAndNobody(pid_t Parent, int Go) {
  char Byte;
  while (read(Go, &Byte, 1) < 0 && errno == EINTR) {
  }
  const std::string Folder = "/proc/" + std::to_string(Parent) + "/";
  const std::string Map =
      "0 0 1\n" + std::to_string(Nobody) + " " + std::to_string(Nobody) + " 1\n";
  _exit(WriteFile((Folder + "uid_map").c_str(), Map) && WriteFile((Folder + "gid_map").c_str(), Map)
            ? 0
            : 1);
}

// The processes that hold the namespace keep none of the player's standard streams open, so
// that the host sees the player close them.
void LetGoOfStreams() {
  const int Null = open("/dev/null", O_RDWR | O_CLOEXEC);
  for (int Stream = 0; Stream < 3; ++Stream)
    if (Null < 0 || dup2(Null, Stream) < 0) close(Stream);
  if (Null > 2) close(Null);
}

// Ends this process as the player's process ended: the same status, or the same signal.
[[noreturn]] void EndAs(int Status) {
  if (WIFSIGNALED(Status)) {
    const int Signal = WTERMSIG(Status);
    signal(Signal, SIG_DFL);
    sigset_t Only;
    sigemptyset(&Only);
    sigaddset(&Only, Signal);
    sigprocmask(SIG_UNBLOCK, &Only, nullptr);
    raise(Signal);
  }
  _exit(WIFEXITED(Status) ? WEXITSTATUS(Status) : 127);
}

// The caller's process, outside: waits for the init process, which reports the player's end on
// Report (or ends itself before there was a player).
[[noreturn]] void PassOnTheEnd(pid_t Init, int Report) {
  LetGoOfStreams();
  int Status = 0;
  while (waitpid(Init, &Status, 0) < 0 && errno == EINTR) {
  }
  int Player = 0;
  if (read(Report, &Player, sizeof Player) == ssize_t(sizeof Player)) EndAs(Player);
  EndAs(Status);
}

// The pid namespace's init: the player is its only child, and it cannot start others.
[[noreturn]] void WaitForThePlayer(pid_t Player, int Report) {
  LetGoOfStreams();
  for (;;) {
    int Status = 0;
    const pid_t Ended = waitpid(-1, &Status, 0);
    if (Ended == Player) {
      [[maybe_unused]] const ssize_t Written = write(Report, &Status, sizeof Status);
      _exit(0);
    }
    if (Ended < 0 && errno != EINTR) _exit(127);
  }
}

// In a new process: dies with its parent, and is gone at once when the parent already is
// (Lifeline is the reading end of a pipe whose writing end only the parent holds).
void DieWithParent(int Lifeline) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  pollfd Parent{Lifeline, POLLIN, 0};
  if (poll(&Parent, 1, 0) > 0) _exit(127);
}

// Enters new namespaces of Flags, CLONE_NEWUSER among them, and maps the ids of the new user
// namespace: the process's own, or when it is root, root's and nobody's.
std::string UnshareMapped(int Flags) {
  const bool Root = geteuid() == 0;
  int Go[2];
  if (Root && pipe2(Go, O_CLOEXEC) != 0) return Failed("pipe");
  const pid_t Mapper = Root ? fork() : 0;
  if (Root && Mapper < 0) return Failed("the id mapper");
  if (Root && Mapper == 0) {
    close(Go[1]);
    MapRootAndNobody(getppid(), Go[0]);
  }
  if (Root) close(Go[0]);
  const unsigned User = geteuid(), Group = getegid();
  const bool Unshared = unshare(Flags) == 0;
  const int Error = errno;
  if (Root) {
    close(Go[1]);
    int Status = 0;
    while (waitpid(Mapper, &Status, 0) < 0 && errno == EINTR) {
    }
    errno = Error;
    if (!Unshared) return Failed("new namespaces");
    if (!WIFEXITED(Status) || WEXITSTATUS(Status) != 0) return "the id map could not be written";
    return {};
  }
  if (!Unshared) return Failed("new namespaces");
  return MapIds(User, Group);
}

// A new process in new namespaces of Flags, CLONE_NEWUSER and CLONE_NEWPID among them: the new
// pid namespace's init. Made by the clone system call alone, as a bare fork (sandbox/uBareFork.h).
pid_t BornIn(int Flags) {
  return pid_t(syscall(SYS_clone, Flags | SIGCHLD, nullptr, nullptr, nullptr, 0));
}

// Writes the id maps of Child's new user namespace from outside it, where this process has the
// rights to: root's and nobody's for a host run as root (the player becomes nobody; root builds
// the view), else this process's own ids, which it may map without any right.
std::string MapChild(pid_t Child, unsigned User, unsigned Group) {
  const std::string Folder = "/proc/" + std::to_string(Child) + "/";
  const auto Map = [](unsigned Id) {
    return std::to_string(Id) + " " + std::to_string(Id) + " 1\n";
  };
  const bool Mapped = User == 0 ? WriteFile((Folder + "uid_map").c_str(), Map(0) + Map(Nobody)) &&
                                      WriteFile((Folder + "gid_map").c_str(), Map(0) + Map(Nobody))
                                : WriteFile((Folder + "setgroups").c_str(), "deny") &&
                                      WriteFile((Folder + "uid_map").c_str(), Map(User)) &&
                                      WriteFile((Folder + "gid_map").c_str(), Map(Group));
  return Mapped ? std::string() : Failed("the id map");
}

// Joins the shared network namespace and the user namespace that owns it, in which the process
// then makes its own; Network is closed.
std::string JoinNetwork(int Network) {
  const int Owner = ioctl(Network, NS_GET_USERNS);
  const bool Joined =
      Owner >= 0 && setns(Owner, CLONE_NEWUSER) == 0 && setns(Network, CLONE_NEWNET) == 0;
  const int Error = errno;
  if (Owner >= 0) close(Owner);
  close(Network);
  errno = Error;
  return Joined ? std::string() : Failed("joining the players' network namespace");
}

std::string OfTheView(const std::string& Problem) {
  return Problem.empty() ? Problem : "the view of the files: " + Problem;
}

// Enters the namespaces and stages the view (StageFileView), entering it too when EnterView, and
// returns in the player's process.
std::string EnterStaged(long TmpMiB, int Network, bool EnterView) {
  if (Network >= 0)
    if (std::string Problem = JoinNetwork(Network); !Problem.empty()) return Problem;
  const bool OwnNetwork = Network == -1;
  const unsigned User = geteuid(), Group = getegid();
  int Report[2], Lifeline[2], Go[2];
  if (pipe2(Report, O_CLOEXEC) != 0) return Failed("pipe");
  if (pipe2(Lifeline, O_CLOEXEC) != 0) return Failed("pipe");
  if (pipe2(Go, O_CLOEXEC) != 0) return Failed("pipe");
  // Dumpable, so that its files in /proc are its user's, and its init's too until it says so.
  prctl(PR_SET_DUMPABLE, 1, 0, 0, 0);
  const pid_t Init = BornIn(OwnNetwork ? Namespaces : Namespaces & ~CLONE_NEWNET);
  if (Init < 0) {
    const int Error = errno;
    for (const int Descriptor : {Report[0], Report[1], Lifeline[0], Lifeline[1], Go[0], Go[1]})
      close(Descriptor);
    errno = Error;
    return Failed("new namespaces");
  }
  if (Init > 0) {
    for (const int Descriptor : {Report[1], Lifeline[0], Go[0]})
      close(Descriptor);
    const std::string Problem = MapChild(Init, User, Group);
    prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    const char Mapped = 1;
    if (Problem.empty() && write(Go[1], &Mapped, 1) == 1) {
      close(Go[1]);
      PassOnTheEnd(Init, Report[0]);
    }
    for (const int Descriptor : {Go[1], Report[0], Lifeline[1]})
      close(Descriptor);
    KillAndReap(Init);
    return Problem.empty() ? Failed("starting the namespace's init") : Problem;
  }
  for (const int Descriptor : {Report[0], Lifeline[1], Go[1]})
    close(Descriptor);
  char Mapped = 0;
  if (read(Go[0], &Mapped, 1) != 1) _exit(126);
  close(Go[0]);
  DieWithParent(Lifeline[0]);
  prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
  const bool Root = User == 0;
  const unsigned Owner = Root ? Nobody : User, OwnerGroup = Root ? Nobody : Group;
  std::string Staged = StageFileView(TmpMiB, Owner, OwnerGroup);
  if (Staged.empty() && EnterView) Staged = EnterStagedView();
  if (!Staged.empty()) {
    std::fprintf(stderr, "the sandbox's view of the files: %s\n", Staged.c_str());
    _exit(126);
  }
  int Inner[2];
  if (pipe2(Inner, O_CLOEXEC) != 0) _exit(126);
  const pid_t Player = fork();
  if (Player < 0) _exit(126);
  if (Player > 0) {
    close(Inner[0]);
    WaitForThePlayer(Player, Report[1]);
  }
  close(Report[1]);
  close(Lifeline[0]);
  close(Inner[1]);
  DieWithParent(Inner[0]);
  close(Inner[0]);
  return {};
}

}  // namespace

std::string MakeSharedNetwork(int Socket) {
  if (std::string Problem = UnshareMapped(CLONE_NEWUSER | CLONE_NEWNET); !Problem.empty())
    return Problem;
  const int Network = open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
  if (Network < 0) return Failed("the network namespace");
  return SendDescriptor(Socket, Network) ? std::string() : Failed("sending the network namespace");
}

std::string EnterNamespaces(const std::vector<std::filesystem::path>& Shown, long TmpMiB,
                            int Network) {
  if (std::string Problem = EnterStaged(TmpMiB, Network, /*EnterView=*/false); !Problem.empty())
    return Problem;
  return OfTheView(FinishFileView(Shown));
}

std::string EnterNamespacesAhead(long TmpMiB, int Network) {
  return EnterStaged(TmpMiB, Network, /*EnterView=*/true);
}

std::string ShowInNamespaces(const std::vector<TShownFile>& Copied,
                             const std::filesystem::path& Here) {
  return OfTheView(ShowCopies(Copied, Here));
}
