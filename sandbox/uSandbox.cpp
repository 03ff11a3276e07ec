#include "sandbox/uSandbox.h"

#include <grp.h>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "base/uSanitizers.h"
#include "sandbox/uFileView.h"
#include "sandbox/uLandlock.h"
#include "sandbox/uNamespaces.h"
#include "sandbox/uProcessAnnouncement.h"
#include "sandbox/uSyscallFilter.h"
#include "sandbox/uSystemError.h"

namespace {

// The sanitizers reserve terabytes of address space for their shadow memory, so under them the
// address space cannot be limited.
constexpr bool AddressSpaceCanBeLimited = !Sanitized;

// The processes of the namespace besides the player's threads: the one outside that passes on
// its end, and the namespace's init.
constexpr int64_t HoldingProcesses = 2;

// Lowers a limit to Value, soft and hard; one that is lower already stays as it is.
bool Limit(int Resource, rlim_t Value) {
  rlimit Bounds{};
  if (getrlimit(Resource, &Bounds) != 0) return false;
  const rlim_t Lowest = std::min(Value, Bounds.rlim_max);
  Bounds = {Lowest, Lowest};
  return setrlimit(Resource, &Bounds) == 0;
}

// A host run as root starts its players as nobody, so that they own none of its files and count
// their threads apart from root's.
std::string GiveUpRoot() {
  if (geteuid() != 0) return {};
  if (setgroups(0, nullptr) != 0 || setresgid(Nobody, Nobody, Nobody) != 0 ||
      setresuid(Nobody, Nobody, Nobody) != 0)
    return Failed("giving up root");
  return {};
}

std::string DropCapabilities() {
  // Dropping from the bounding set needs a capability; without any there is nothing to drop.
  for (int Capability = 0; Capability <= 63; ++Capability)
    if (prctl(PR_CAPBSET_DROP, Capability, 0, 0, 0) != 0 && errno == EINVAL) break;
  prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0);
  __user_cap_header_struct Header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct None[2] = {};
  if (syscall(SYS_capset, &Header, None) != 0) return Failed("dropping capabilities");
  return {};
}

std::string SetLimits(const TSandboxLimits& Limits, bool CountsThreads) {
  if (AddressSpaceCanBeLimited && Limits.MemoryMiB > 0 &&
      !Limit(RLIMIT_AS, rlim_t(Limits.MemoryMiB) << 20))
    return Failed("the memory limit");
  if (!Limit(RLIMIT_CPU, rlim_t(Limits.CpuSeconds))) return Failed("the CPU time limit");
  if (!Limit(RLIMIT_NOFILE, rlim_t(Limits.OpenFiles))) return Failed("the open file limit");
  if (!Limit(RLIMIT_FSIZE, rlim_t(Limits.FileSizeMiB) << 20)) return Failed("the file size limit");
  if (!Limit(RLIMIT_CORE, 0)) return Failed("the core file limit");
  if (!Limit(RLIMIT_MSGQUEUE, 0) || !Limit(RLIMIT_MEMLOCK, 0))
    return Failed("the locked memory limit");
  // Threads are counted by user: only in a user namespace of its own are they the player's alone.
  if (CountsThreads && !Limit(RLIMIT_NPROC, rlim_t(Limits.Threads + HoldingProcesses)))
    return Failed("the thread limit");
  return {};
}

// In its view of the files a player may read all it sees; without the view, only what the view
// would show it.
std::vector<std::filesystem::path> Readable(const TSandboxOptions& Options) {
  if (Options.Layers & slNamespaces) return {"/"};
  std::vector<std::filesystem::path> Paths = SystemFilesShown();
  std::error_code Error;
  for (const std::filesystem::path& Shown : Options.Shown)
    Paths.push_back(std::filesystem::absolute(Shown, Error));
  return Paths;
}

}  // namespace

std::string EnterSandbox(const TSandboxOptions& Options) {
  const bool Namespaces = Options.Layers & slNamespaces;
  if (!Namespaces && Options.Network >= 0) close(Options.Network);
  if (Namespaces) {
    if (std::string Problem =
            Options.EnteredAhead
                ? ShowInNamespaces(Options.Copied, Options.Here)
                : EnterNamespaces(Options.Shown, long(Options.Limits.TmpMiB), Options.Network);
        !Problem.empty())
      return Problem;
    setenv("HOME", "/tmp", 1);
    setenv("TMPDIR", "/tmp", 1);
  }
  // Only now is this the process that runs the player's code.
  if (Options.RefusalSocket >= 0 && !AnnounceProcess(Options.RefusalSocket))
    return Failed("telling the host who runs the player");
  if (std::string Problem = GiveUpRoot(); !Problem.empty()) return Problem;
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return Failed("no_new_privs");
  // A session of its own, without a controlling terminal (made ahead by EnterSandboxAhead).
  if (!Options.EnteredAhead) setsid();
  prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
  if (std::string Problem = DropCapabilities(); !Problem.empty()) return Problem;
  if (std::string Problem = SetLimits(Options.Limits, Namespaces); !Problem.empty()) return Problem;
  if (Options.Layers & slLandlock) {
    const std::vector<std::filesystem::path> Writable =
        Namespaces ? std::vector<std::filesystem::path>{"/tmp", "/dev/null"}
                   : std::vector<std::filesystem::path>{"/dev/null"};
    if (std::string Problem = EnterLandlock(Readable(Options), Writable, Options.Executable);
        !Problem.empty())
      return Problem;
  }
  const bool Record = (Options.Layers & slRefusals) && Options.RefusalSocket >= 0;
  if (!Record && Options.RefusalSocket >= 0) close(Options.RefusalSocket);
  const TFilterOptions Filter{Record ? Options.RefusalSocket : -1,
                              /*MayExec=*/!Options.Executable.empty()};
  if (Options.Filter && Options.Filter->Options == Filter)
    return InstallSyscallFilter(*Options.Filter);
  return InstallSyscallFilter(Filter);
}

std::string EnterSandboxAhead(uint32_t Layers, int Network) {
  if (!(Layers & slNamespaces)) return "no namespaces";
  std::string Problem = EnterNamespacesAhead(long(TSandboxLimits{}.TmpMiB), Network);
  // The kernel takes milliseconds to make a session (with a scheduling group of its own).
  if (Problem.empty()) setsid();
  return Problem;
}
