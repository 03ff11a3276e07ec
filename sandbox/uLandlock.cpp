/*
 * Builds a Landlock ruleset by raw system calls and puts the calling process under it.
 * EnterLandlock asks LandlockAbi what the kernel knows, declares that ABI's rights as handled,
 * which refuses them by default, then has Grant add an exception for each path. The ruleset takes
 * force only in the last call, so a failure before it leaves the process as it was.
 */
#include "sandbox/uLandlock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "sandbox/uSystemError.h"

namespace {

// The kernel's interface, written out here because the system's headers may know only its
// first versions.
constexpr long SysCreateRuleset = 444, SysAddRule = 445, SysRestrictSelf = 446;
constexpr uint32_t CreateRulesetVersion = 1;
constexpr int RulePathBeneath = 1;

struct TRulesetAttr {
  uint64_t HandledAccessFs;
  uint64_t HandledAccessNet;  // ABI 4
  uint64_t Scoped;            // ABI 6
};

// Packed as the kernel's own structure is: 12 bytes, where padding would make it 16.
struct __attribute__((packed)) TPathBeneath {
  uint64_t AllowedAccess;
  int32_t ParentFd;
};

// These are bits of three separate fields, so values repeat: FsExecute, NetBindTcp and
// ScopeAbstractUnixSocket are all 1.
enum : uint64_t {
  FsExecute = 1ull << 0,
  FsWriteFile = 1ull << 1,
  FsReadFile = 1ull << 2,
  FsReadDir = 1ull << 3,
  FsRemoveDir = 1ull << 4,
  FsRemoveFile = 1ull << 5,
  FsMakeChar = 1ull << 6,
  FsMakeDir = 1ull << 7,
  FsMakeReg = 1ull << 8,
  FsMakeSock = 1ull << 9,
  FsMakeFifo = 1ull << 10,
  FsMakeBlock = 1ull << 11,
  FsMakeSym = 1ull << 12,
  FsRefer = 1ull << 13,     // ABI 2
  FsTruncate = 1ull << 14,  // ABI 3
  FsIoctlDev = 1ull << 15,  // ABI 5
  NetBindTcp = 1ull << 0,   // ABI 4
  NetConnectTcp = 1ull << 1,
  ScopeAbstractUnixSocket = 1ull << 0,  // ABI 6
  ScopeSignal = 1ull << 1,
};

constexpr uint64_t Reading = FsReadFile | FsReadDir;
constexpr uint64_t Writing = FsWriteFile | FsRemoveDir | FsRemoveFile | FsMakeDir | FsMakeReg |
                             FsMakeSym | FsMakeFifo | FsMakeSock | FsRefer | FsTruncate;

// Every right on files that the ABI knows, so that each one not granted below is refused.
uint64_t HandledFs(int Abi) {
  // Bits 0 to 12, 0x1fff, are the rights of ABI 1; ABI 3 adds bits 13 and 14, giving 0x7fff.
  uint64_t Rights = (FsMakeSym << 1) - 1;
  if (Abi >= 2) Rights |= FsRefer;
  if (Abi >= 3) Rights |= FsTruncate;
  if (Abi >= 5) Rights |= FsIoctlDev;
  return Rights;
}

// The rights that a rule on a file, not a folder, may grant.
constexpr uint64_t OnFiles = FsExecute | FsWriteFile | FsReadFile | FsTruncate | FsIoctlDev;

std::string Grant(int Ruleset, const std::filesystem::path& Path, uint64_t Rights) {
  const int Target = open(Path.c_str(), O_PATH | O_CLOEXEC);
  if (Target < 0) return {};  // nothing there, nothing to grant
  struct stat Info;
  // The kernel refuses a rule that gives a file rights meant for folders, so Reading shrinks here
  // to FsReadFile.
  if (fstat(Target, &Info) == 0 && !S_ISDIR(Info.st_mode)) Rights &= OnFiles;
  TPathBeneath Rule{Rights, Target};
  const long Result = syscall(SysAddRule, Ruleset, RulePathBeneath, &Rule, 0);
  // close may change errno, so the rule's error is put back before Failed is called.
  const int Error = errno;
  close(Target);
  errno = Error;
  return Result == 0 ? std::string() : Failed("landlock_add_rule " + Path.string());
}

}  // namespace

int LandlockAbi() {
  const long Abi = syscall(SysCreateRuleset, nullptr, 0, CreateRulesetVersion);
  return Abi > 0 ? int(Abi) : 0;
}

std::string EnterLandlock(const std::vector<std::filesystem::path>& Readable,
                          const std::vector<std::filesystem::path>& Writable,
                          const std::vector<std::filesystem::path>& Executable) {
  const int Abi = LandlockAbi();
  if (Abi == 0) return "no Landlock";
  const uint64_t Handled = HandledFs(Abi);
  TRulesetAttr Attributes{Handled, Abi >= 4 ? NetBindTcp | NetConnectTcp : 0,
                          Abi >= 6 ? ScopeAbstractUnixSocket | ScopeSignal : 0};
  // An older kernel is given only the fields it knows: 8 bytes below ABI 4, 16 below ABI 6, else
  // 24.
  const size_t Size = Abi >= 6   ? sizeof Attributes
                      : Abi >= 4 ? offsetof(TRulesetAttr, Scoped)
                                 : offsetof(TRulesetAttr, HandledAccessNet);
  const int Ruleset = int(syscall(SysCreateRuleset, &Attributes, Size, 0));
  if (Ruleset < 0) return Failed("landlock_create_ruleset");
  std::string Problem;
  for (const std::filesystem::path& Path : Readable)
    if (Problem.empty()) Problem = Grant(Ruleset, Path, Reading);
  // A rule may grant only handled rights; on ABI 1 the mask drops FsRefer and FsTruncate, without
  // which the kernel would refuse the rule.
  for (const std::filesystem::path& Path : Writable)
    if (Problem.empty()) Problem = Grant(Ruleset, Path, (Reading | Writing) & Handled);
  for (const std::filesystem::path& Path : Executable)
    if (Problem.empty()) Problem = Grant(Ruleset, Path, FsExecute | FsReadFile);
  if (Problem.empty() && syscall(SysRestrictSelf, Ruleset, 0) != 0)
    Problem = Failed("landlock_restrict_self");
  close(Ruleset);
  return Problem;
}
