#include "sandbox/uSyscallFilter.h"

#include <fcntl.h>
#include <linux/sched.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <seccomp.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "sandbox/uDescriptorPassing.h"

namespace {

using TFilter = std::unique_ptr<void, decltype(&seccomp_release)>;

// Calls that touch only the process itself, its memory, its own descriptors and the files of
// its view (the file view and Landlock decide which files), time, and its threads.
constexpr const char* Allowed[] = {
    // memory
    "brk",
    "mmap",
    "munmap",
    "mprotect",
    "mremap",
    "madvise",
    "mincore",
    "msync",
    // files of the view and descriptors
    "read",
    "write",
    "readv",
    "writev",
    "pread64",
    "pwrite64",
    "preadv",
    "pwritev",
    "preadv2",
    "pwritev2",
    "open",
    "openat",
    "openat2",
    "creat",
    "close",
    "close_range",
    "lseek",
    "stat",
    "fstat",
    "lstat",
    "newfstatat",
    "statx",
    "statfs",
    "fstatfs",
    "access",
    "faccessat",
    "faccessat2",
    "readlink",
    "readlinkat",
    "getdents",
    "getdents64",
    "getcwd",
    "chdir",
    "fchdir",
    "mkdir",
    "mkdirat",
    "rmdir",
    "unlink",
    "unlinkat",
    "rename",
    "renameat",
    "renameat2",
    "link",
    "linkat",
    "symlink",
    "symlinkat",
    "chmod",
    "fchmod",
    "fchmodat",
    "truncate",
    "ftruncate",
    "fallocate",
    "fsync",
    "fdatasync",
    "flock",
    "utimensat",
    "utime",
    "utimes",
    "umask",
    "dup",
    "dup2",
    "dup3",
    "pipe",
    "pipe2",
    "poll",
    "ppoll",
    "select",
    "pselect6",
    "epoll_create",
    "epoll_create1",
    "epoll_ctl",
    "epoll_wait",
    "epoll_pwait",
    "epoll_pwait2",
    "eventfd",
    "eventfd2",
    "fadvise64",
    "readahead",
    "sendfile",
    "copy_file_range",
    "splice",
    "tee",
    "getxattr",
    "lgetxattr",
    "fgetxattr",
    "listxattr",
    "llistxattr",
    "flistxattr",
    // threads and waiting
    "futex",
    "futex_waitv",
    "set_robust_list",
    "rseq",
    "set_tid_address",
    "sched_yield",
    "sched_getaffinity",
    "sched_getparam",
    "sched_getscheduler",
    "sched_get_priority_max",
    "sched_get_priority_min",
    "sched_getattr",
    "getpriority",
    "getcpu",
    "wait4",
    "waitid",
    "exit",
    "exit_group",
    "restart_syscall",
    // signals to itself, timers and time
    "rt_sigaction",
    "rt_sigprocmask",
    "rt_sigreturn",
    "rt_sigpending",
    "rt_sigtimedwait",
    "rt_sigsuspend",
    "sigaltstack",
    "pause",
    "alarm",
    "getitimer",
    "setitimer",
    "timer_create",
    "timer_settime",
    "timer_gettime",
    "timer_getoverrun",
    "timer_delete",
    "timerfd_create",
    "timerfd_settime",
    "timerfd_gettime",
    "clock_gettime",
    "clock_getres",
    "clock_nanosleep",
    "nanosleep",
    "gettimeofday",
    "time",
    // what it is
    "getpid",
    "gettid",
    "getppid",
    "getuid",
    "geteuid",
    "getgid",
    "getegid",
    "getresuid",
    "getresgid",
    "getgroups",
    "getpgrp",
    "getpgid",
    "getsid",
    "uname",
    "sysinfo",
    "getrusage",
    "times",
    "getrlimit",
    "getrandom",
    "capget",
    "arch_prctl",
};

constexpr int FcntlAllowed[] = {F_DUPFD,     F_DUPFD_CLOEXEC, F_GETFD,      F_SETFD,    F_GETFL,
                                F_SETFL,     F_GETLK,         F_SETLK,      F_SETLKW,   F_OFD_GETLK,
                                F_OFD_SETLK, F_OFD_SETLKW,    F_GETPIPE_SZ, F_GET_SEALS};
constexpr unsigned long IoctlAllowed[] = {TCGETS, TIOCGWINSZ, FIONREAD, FIONBIO, FIOCLEX, FIONCLEX};
constexpr int PrctlAllowed[] = {PR_SET_NAME,       PR_GET_NAME,     PR_GET_DUMPABLE,
                                PR_GET_PDEATHSIG,  PR_CAPBSET_READ, PR_GET_NO_NEW_PRIVS,
                                PR_GET_TIMERSLACK, PR_GET_SECCOMP};

class TRules {
 public:
  explicit TRules(scmp_filter_ctx Filter) : FFilter(Filter) {}

  void Allow(const char* Name) {
    const int Call = seccomp_syscall_resolve_name(Name);
    if (Call != __NR_SCMP_ERROR) Add(SCMP_ACT_ALLOW, Call, 0, nullptr);
  }
  void AllowWhen(int Call, scmp_arg_cmp Comparison) { Add(SCMP_ACT_ALLOW, Call, 1, &Comparison); }
  void AllowWhen(int Call, scmp_arg_cmp First, scmp_arg_cmp Second) {
    const scmp_arg_cmp Both[] = {First, Second};
    Add(SCMP_ACT_ALLOW, Call, 2, Both);
  }
  void Answer(int Call, int Error) { Add(SCMP_ACT_ERRNO(uint32_t(Error)), Call, 0, nullptr); }
  const std::string& Problem() const { return FProblem; }

 private:
  void Add(uint32_t Action, int Call, unsigned Count, const scmp_arg_cmp* Comparisons) {
    const int Result = seccomp_rule_add_array(FFilter, Action, Call, Count, Comparisons);
    if (Result != 0 && FProblem.empty())
      FProblem = "seccomp_rule_add: " + std::string(std::strerror(-Result));
  }

  scmp_filter_ctx FFilter;
  std::string FProblem;
};

// Stands for the process's own pid in the compiled filter: above every pid the kernel gives, and
// no other number that the rules compare with.
constexpr uint32_t OwnPidMark = 0x3FFFFFFF;

void AddRules(TRules& Rules, const TFilterOptions& Options) {
  for (const char* Name : Allowed)
    Rules.Allow(Name);
  // Threads, never processes.
  Rules.AllowWhen(SCMP_SYS(clone), SCMP_A0(SCMP_CMP_MASKED_EQ, CLONE_THREAD, CLONE_THREAD));
  // Its flags lie in memory where no filter can read them; the C library then uses clone.
  Rules.Answer(SCMP_SYS(clone3), ENOSYS);
  // Signals and scheduling for itself alone; 0 names the caller.
  const scmp_datum_t Self = OwnPidMark;
  Rules.AllowWhen(SCMP_SYS(kill), SCMP_A0(SCMP_CMP_EQ, Self));
  Rules.AllowWhen(SCMP_SYS(tgkill), SCMP_A0(SCMP_CMP_EQ, Self));
  Rules.AllowWhen(SCMP_SYS(rt_sigqueueinfo), SCMP_A0(SCMP_CMP_EQ, Self));
  Rules.AllowWhen(SCMP_SYS(rt_tgsigqueueinfo), SCMP_A0(SCMP_CMP_EQ, Self));
  for (const int Call : {SCMP_SYS(sched_setaffinity), SCMP_SYS(sched_setscheduler),
                         SCMP_SYS(sched_setparam), SCMP_SYS(sched_setattr), SCMP_SYS(prlimit64)})
    Rules.AllowWhen(Call, SCMP_A0(SCMP_CMP_EQ, 0));
  Rules.AllowWhen(SCMP_SYS(setpriority), SCMP_A0(SCMP_CMP_EQ, PRIO_PROCESS),
                  SCMP_A1(SCMP_CMP_EQ, 0));
  Rules.Allow("setrlimit");
  for (const int Command : FcntlAllowed)
    Rules.AllowWhen(SCMP_SYS(fcntl), SCMP_A1(SCMP_CMP_EQ, scmp_datum_t(Command)));
  for (const unsigned long Request : IoctlAllowed)
    Rules.AllowWhen(SCMP_SYS(ioctl), SCMP_A1(SCMP_CMP_EQ, scmp_datum_t(Request)));
  for (const int Option : PrctlAllowed)
    Rules.AllowWhen(SCMP_SYS(prctl), SCMP_A0(SCMP_CMP_EQ, scmp_datum_t(Option)));
  if (Options.RefusalSocket >= 0)
    Rules.AllowWhen(SCMP_SYS(sendmsg), SCMP_A0(SCMP_CMP_EQ, scmp_datum_t(Options.RefusalSocket)));
  else if (Options.MayExec) {
    Rules.Allow("execve");
    Rules.Allow("execveat");
  }
}

// The program libseccomp made of Filter, which it writes to a descriptor only: a socket, which
// the limit on the size of files written does not bound (a file would silently end the program
// short of its last instructions).
std::string Exported(const scmp_filter_ctx Filter, std::vector<sock_filter>& Program) {
  int Pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, Pair) != 0)
    return "no socket for the filter";
  const int Result = seccomp_export_bpf(Filter, Pair[0]);
  close(Pair[0]);
  std::vector<char> Bytes;
  char Chunk[4096];
  ssize_t Got = 0;
  while ((Got = read(Pair[1], Chunk, sizeof Chunk)) > 0 || (Got < 0 && errno == EINTR))
    Bytes.insert(Bytes.end(), Chunk, Chunk + std::max<ssize_t>(Got, 0));
  close(Pair[1]);
  if (Result != 0) return "seccomp_export_bpf: " + std::string(std::strerror(-Result));
  if (Got < 0 || Bytes.empty() || Bytes.size() % sizeof(sock_filter) != 0)
    return "the exported filter";
  Program.resize(Bytes.size() / sizeof(sock_filter));
  std::memcpy(Program.data(), Bytes.data(), Bytes.size());
  return {};
}

bool NamesOwnPid(const sock_filter& Instruction) {
  return Instruction.code == (BPF_JMP | BPF_JEQ | BPF_K) && Instruction.k == OwnPidMark;
}

}  // namespace

bool RefusalsCanBeRecorded() {
  return seccomp_api_get() >= 5;
}

std::string CompileSyscallFilter(const TFilterOptions& Options, TCompiledFilter& Compiled) {
  const bool Record = Options.RefusalSocket >= 0;
  TFilter Filter(seccomp_init(Record ? SCMP_ACT_NOTIFY : SCMP_ACT_ERRNO(EPERM)), &seccomp_release);
  if (!Filter) return "seccomp_init failed";
  // The calls as a tree searched by number rather than a list searched in order: the kernel runs
  // the filter for every call number as it installs it, so that this takes a third of the time,
  // and each of the player's calls passes fewer tests. Where libseccomp cannot, the list serves.
  seccomp_attr_set(Filter.get(), SCMP_FLTATR_CTL_OPTIMIZE, 2);
  TRules Rules(Filter.get());
  AddRules(Rules, Options);
  if (!Rules.Problem().empty()) return Rules.Problem();
  Compiled.Options = Options;
  if (std::string Problem = Exported(Filter.get(), Compiled.Program); !Problem.empty())
    return Problem;
  if (std::none_of(Compiled.Program.begin(), Compiled.Program.end(), NamesOwnPid))
    return "the filter does not name the process";
  return {};
}

std::string InstallSyscallFilter(const TCompiledFilter& Filter) {
  std::vector<sock_filter> Program = Filter.Program;
  for (sock_filter& Instruction : Program)
    if (NamesOwnPid(Instruction)) Instruction.k = uint32_t(getpid());
  const sock_fprog Whole{static_cast<unsigned short>(Program.size()), Program.data()};
  const bool Record = Filter.Options.RefusalSocket >= 0;
  const long Listener = syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER,
                                Record ? SECCOMP_FILTER_FLAG_NEW_LISTENER : 0, &Whole);
  if (Listener < 0) return "seccomp: " + std::string(std::strerror(errno));
  if (!Record) return {};
  const bool Sent = SendDescriptor(Filter.Options.RefusalSocket, int(Listener));
  close(int(Listener));
  close(Filter.Options.RefusalSocket);
  return Sent ? std::string() : "the listener for refused calls could not be sent";
}

std::string InstallSyscallFilter(const TFilterOptions& Options) {
  TCompiledFilter Filter;
  if (std::string Problem = CompileSyscallFilter(Options, Filter); !Problem.empty()) return Problem;
  return InstallSyscallFilter(Filter);
}
