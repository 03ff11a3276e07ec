/*
 * Confines the calling process with resource limits and a seccomp filter, which the kernel keeps
 * for the rest of the process's life, across exec too. EnterSandbox works in a fixed order, limits
 * first and the filter last, and returns the text of the first step that fails. Steps already
 * taken stay in force then, so a caller must treat any non-empty answer as no sandbox.
 */
#include "player_process/uSandbox.h"

#include <linux/sched.h>
#include <seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace {

// The sanitizers reserve terabytes of address space for their shadow memory, so under them the
// address space cannot be limited.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool AddressSpaceCanBeLimited = false;
#else
constexpr bool AddressSpaceCanBeLimited = true;
#endif

// Reads errno, so nothing that may change it can come between the failed call and this one.
std::string Failed(const char* What) {
  return std::string(What) + ": " + std::strerror(errno);
}

// Soft and hard limit are set alike, so the process cannot raise the soft one again.
bool Limit(int Resource, rlim_t Value) {
  const rlimit Bounds{Value, Value};
  return setrlimit(Resource, &Bounds) == 0;
}

using TFilter = std::unique_ptr<void, decltype(&seccomp_release)>;

// Count is 0 for a rule that holds whatever the arguments, 1 when Comparison must match too.
struct TRule {
  int Syscall;
  uint32_t Action;
  unsigned Count;
  scmp_arg_cmp Comparison;
};

std::string InstallFilter(bool MayExec) {
  TFilter Filter(seccomp_init(SCMP_ACT_ALLOW), &seccomp_release);
  if (!Filter) return "seccomp_init failed";
  const uint32_t Refuse = SCMP_ACT_ERRNO(EPERM);
  // The pid becomes a constant in the filter, so the filter must be built in the very process it
  // confines.
  const scmp_datum_t Self = scmp_datum_t(getpid());
  const TRule Rules[] = {
      {SCMP_SYS(socket), Refuse, 0, {}},
      {SCMP_SYS(socketpair), Refuse, 0, {}},
      {SCMP_SYS(fork), Refuse, 0, {}},
      {SCMP_SYS(vfork), Refuse, 0, {}},
      {SCMP_SYS(clone), Refuse, 1, SCMP_A0(SCMP_CMP_MASKED_EQ, CLONE_THREAD, 0)},
      // Its flags lie in memory where no filter can read them; the C library then uses clone.
      {SCMP_SYS(clone3), SCMP_ACT_ERRNO(ENOSYS), 0, {}},
      {SCMP_SYS(execve), Refuse, 0, {}},
      {SCMP_SYS(execveat), Refuse, 0, {}},
      {SCMP_SYS(ptrace), Refuse, 0, {}},
      {SCMP_SYS(process_vm_readv), Refuse, 0, {}},
      {SCMP_SYS(process_vm_writev), Refuse, 0, {}},
      {SCMP_SYS(kill), Refuse, 1, SCMP_A0(SCMP_CMP_NE, Self)},
      {SCMP_SYS(tgkill), Refuse, 1, SCMP_A0(SCMP_CMP_NE, Self)},
      {SCMP_SYS(tkill), Refuse, 0, {}},
      {SCMP_SYS(rt_sigqueueinfo), Refuse, 1, SCMP_A0(SCMP_CMP_NE, Self)},
      {SCMP_SYS(rt_tgsigqueueinfo), Refuse, 1, SCMP_A0(SCMP_CMP_NE, Self)},
      {SCMP_SYS(pidfd_send_signal), Refuse, 0, {}},
      {SCMP_SYS(pidfd_open), Refuse, 0, {}},
      {SCMP_SYS(prctl), Refuse, 1, SCMP_A0(SCMP_CMP_EQ, PR_SET_PDEATHSIG)},
  };
  for (const TRule& Rule : Rules) {
    if (MayExec && (Rule.Syscall == SCMP_SYS(execve) || Rule.Syscall == SCMP_SYS(execveat)))
      continue;
    const int Result =
        Rule.Count ? seccomp_rule_add(Filter.get(), Rule.Action, Rule.Syscall, 1, Rule.Comparison)
                   : seccomp_rule_add(Filter.get(), Rule.Action, Rule.Syscall, 0);
    // libseccomp returns the negated error code, so the text comes from Result rather than through
    // Failed.
    if (Result != 0) return "seccomp_rule_add: " + std::string(std::strerror(-Result));
  }
  if (const int Result = seccomp_load(Filter.get()); Result != 0)
    return "seccomp_load: " + std::string(std::strerror(-Result));
  return {};
}

}  // namespace

std::string EnterSandbox(const TSandboxLimits& Limits) {
  // Without this the kernel refuses a filter from an unprivileged process, so it has to precede
  // InstallFilter.
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return Failed("no_new_privs");
  // The shift turns MiB into bytes: 1024 becomes 1073741824.
  if (AddressSpaceCanBeLimited && Limits.MemoryMiB > 0 &&
      !Limit(RLIMIT_AS, rlim_t(Limits.MemoryMiB) << 20))
    return Failed("the memory limit");
  if (!Limit(RLIMIT_CPU, rlim_t(Limits.CpuSeconds))) return Failed("the CPU time limit");
  if (!Limit(RLIMIT_NOFILE, rlim_t(Limits.OpenFiles))) return Failed("the open file limit");
  if (!Limit(RLIMIT_CORE, 0)) return Failed("the core file limit");
  return InstallFilter(Limits.MayExec);
}
