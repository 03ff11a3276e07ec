#include "base/uProcessStart.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>

#include "base/uSanitizers.h"

extern char** environ;

namespace {

// Everything the new process needs, made before the fork: between fork and exec a process that
// has threads may only make calls that are safe there, and allocate nothing.
struct TPlan {
  sigset_t Mask;  // the signal mask the program starts with: the caller's
  const char* Program;
  char* const* Arguments;
  char* const* Environment;
  const std::vector<TGivenDescriptor>& Given;
  std::vector<int>& Moved;  // room for a copy of each given descriptor
  int Top;                  // the lowest number above the standard streams and every given one
  int Report;               // the write end of the pipe an exec's failure is told back through
  pid_t Parent;
  bool OwnProcessGroup;
};

[[noreturn]] void ReportFailure(int Report) {
  const int Error = errno;
  [[maybe_unused]] const ssize_t Written = write(Report, &Error, sizeof Error);
  _exit(127);
}

bool IsGiven(const TPlan& Plan, int Descriptor) {
  return std::any_of(Plan.Given.begin(), Plan.Given.end(),
                     [&](const TGivenDescriptor& Each) { return Each.Theirs == Descriptor; });
}

// In the new process. Every given descriptor is first copied above all the numbers it may get,
// so that handing out one never overwrites another that is still to be handed out.
[[noreturn]] void BecomeProgram(const TPlan& Plan) {
  // None of our handlers may run here, where our memory may be shared: every signal is blocked
  // until each handled one is back at its default, and SIGPIPE with them.
  for (int Signal = 1; Signal < NSIG; ++Signal) {
    struct sigaction Action {};
    if (sigaction(Signal, nullptr, &Action) != 0) continue;
    if (Action.sa_handler == SIG_DFL || (Action.sa_handler == SIG_IGN && Signal != SIGPIPE))
      continue;
    Action = {};
    Action.sa_handler = SIG_DFL;
    sigaction(Signal, &Action, nullptr);
  }
  pthread_sigmask(SIG_SETMASK, &Plan.Mask, nullptr);
  if (Plan.OwnProcessGroup) setpgid(0, 0);
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // The parent may have died before the line above, and then no signal comes.
  if (getppid() != Plan.Parent) _exit(127);
  const int Report = fcntl(Plan.Report, F_DUPFD_CLOEXEC, Plan.Top);
  if (Report < 0) _exit(127);
  for (size_t I = 0; I < Plan.Given.size(); ++I)
    if ((Plan.Moved[I] = fcntl(Plan.Given[I].Ours, F_DUPFD_CLOEXEC, Plan.Top)) < 0)
      ReportFailure(Report);
  for (size_t I = 0; I < Plan.Given.size(); ++I)
    if (dup2(Plan.Moved[I], Plan.Given[I].Theirs) < 0) ReportFailure(Report);
  for (int Descriptor = STDERR_FILENO + 1; Descriptor < Plan.Top; ++Descriptor)
    if (!IsGiven(Plan, Descriptor)) close(Descriptor);
  // Closed by the exec rather than here, so that the report pipe stays open up to it.
  if (close_range(unsigned(Plan.Top), ~0U, CLOSE_RANGE_CLOEXEC) != 0) ReportFailure(Report);
  execve(Plan.Program, Plan.Arguments, Plan.Environment);
  ReportFailure(Report);
}

int RunPlan(void* Plan) {
  BecomeProgram(*static_cast<const TPlan*>(Plan));
}

// Under the sanitizers the new process gets a copy of our memory: in a shared one, their own
// bookkeeping would take its steps for ours.
constexpr bool SharesMemory = !Sanitized;
constexpr size_t StackSize = 64 * 1024;

// The new process, which runs Plan. It shares our memory, on a stack of its own, and this thread
// waits until it has become the program or failed to (CLONE_VFORK): no copy of our page tables is
// made, which for a large process is most of what a fork costs.
pid_t Spawn(TPlan& Plan) {
  sigset_t All;
  sigfillset(&All);
  pthread_sigmask(SIG_SETMASK, &All, &Plan.Mask);
  pid_t Pid = -1;
  if (!SharesMemory) {
    Pid = fork();
    if (Pid == 0) BecomeProgram(Plan);
  } else if (void* Stack = mmap(nullptr, StackSize, PROT_READ | PROT_WRITE,
                                MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
             Stack != MAP_FAILED) {
    Pid = clone(RunPlan, static_cast<char*>(Stack) + StackSize, CLONE_VM | CLONE_VFORK | SIGCHLD,
                &Plan);
    const int Error = errno;
    munmap(Stack, StackSize);
    errno = Error;
  }
  const int Error = errno;
  pthread_sigmask(SIG_SETMASK, &Plan.Mask, nullptr);
  errno = Error;
  return Pid;
}

std::vector<char*> Pointers(const std::vector<std::string>& Strings) {
  std::vector<char*> Result;
  for (const std::string& Each : Strings)
    Result.push_back(const_cast<char*>(Each.c_str()));
  Result.push_back(nullptr);
  return Result;
}

int TopDescriptor(const std::vector<TGivenDescriptor>& Given) {
  int Top = STDERR_FILENO;
  for (const TGivenDescriptor& Each : Given)
    Top = std::max(Top, Each.Theirs);
  return Top + 1;
}

// The errno the new process sent before it ended, or 0 once the exec closed the pipe.
int ReportedError(int Report) {
  int Error = 0;
  ssize_t Got;
  do
    Got = read(Report, &Error, sizeof Error);
  while (Got < 0 && errno == EINTR);
  return Got == sizeof Error ? Error : 0;
}

}  // namespace

TStartedProcess StartProcess(const TProcessStart& Start) {
  const std::vector<char*> Arguments = Pointers(Start.Arguments);
  const std::vector<char*> Environment =
      Start.Environment ? Pointers(*Start.Environment) : std::vector<char*>();
  std::vector<int> Moved(Start.Descriptors.size(), -1);
  int Report[2];
  if (pipe2(Report, O_CLOEXEC) != 0) return {-1, errno};
  TPlan Plan{{},
             Start.Program.c_str(),
             Arguments.data(),
             Start.Environment ? Environment.data() : environ,
             Start.Descriptors,
             Moved,
             TopDescriptor(Start.Descriptors),
             Report[1],
             getpid(),
             Start.OwnProcessGroup};
  const pid_t Pid = Spawn(Plan);
  const int ForkError = errno;
  close(Report[1]);
  if (Pid < 0) {
    close(Report[0]);
    return {-1, ForkError};
  }
  // Here as well as in the new process, so that the group exists before anyone can signal it.
  if (Start.OwnProcessGroup) setpgid(Pid, Pid);
  const int Error = ReportedError(Report[0]);
  close(Report[0]);
  if (Error != 0) {
    Reap(Pid);
    return {-1, Error};
  }
  return {Pid, 0};
}

int Reap(pid_t Pid) {
  int Status = 0;
  while (waitpid(Pid, &Status, 0) < 0)
    if (errno != EINTR) return -1;
  return Status;
}

int KillAndReap(pid_t Pid) {
  kill(Pid, SIGKILL);
  return Reap(Pid);
}

namespace {

struct TKilled {
  std::mutex Lock;
  std::vector<pid_t> Processes;
};

TKilled& Killed() {
  static TKilled Ones;
  return Ones;
}

}  // namespace

void KillAndReapLater(pid_t Pid) {
  kill(Pid, SIGKILL);
  TKilled& Ones = Killed();
  const std::lock_guard<std::mutex> Hold(Ones.Lock);
  Ones.Processes.push_back(Pid);
}

void ReapEnded() {
  TKilled& Ones = Killed();
  const std::lock_guard<std::mutex> Hold(Ones.Lock);
  std::erase_if(Ones.Processes, [](pid_t Pid) {
    int Status;
    pid_t Reaped;
    do
      Reaped = waitpid(Pid, &Status, WNOHANG);
    while (Reaped < 0 && errno == EINTR);
    return Reaped != 0;
  });
}
