#include "sandbox/uFileView.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "sandbox/uSystemError.h"

namespace fs = std::filesystem;

namespace {

// Where the new root is put together: a folder that holds none of the files a player is shown,
// so that they can still be opened once it is covered, and that every system has.
const std::string& Staging() {
  static const std::string Folder = fs::is_directory("/sys") ? "/sys" : "/tmp";
  return Folder;
}

// The system's programs and libraries; each a folder shown read-only, or a link (merged /usr).
constexpr const char* SystemFolders[] = {"/usr",    "/lib", "/lib64", "/lib32",
                                         "/libx32", "/bin", "/sbin"};
// What the dynamic linker, the C and C++ runtimes and interpreters read.
constexpr const char* EtcFiles[] = {"/etc/ld.so.cache", "/etc/ld.so.conf",    "/etc/ld.so.conf.d",
                                    "/etc/localtime",   "/etc/nsswitch.conf", "/etc/passwd",
                                    "/etc/group",       "/etc/alternatives"};
constexpr const char* Devices[] = {"/dev/null", "/dev/zero", "/dev/urandom"};

std::string Inside(const fs::path& Path) {
  return Staging() + Path.string();
}

// An empty file or folder at Target for a bind mount, with its parents.
bool MakeMountPoint(const std::string& Target, bool Folder) {
  std::error_code Error;
  fs::create_directories(fs::path(Target).parent_path(), Error);
  if (Folder) return mkdir(Target.c_str(), 0755) == 0 || errno == EEXIST;
  const int File = open(Target.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (File < 0) return errno == EISDIR;
  close(File);
  return true;
}

// Binds Source read-only at Target; Source may be a /proc/self/fd link.
std::string BindReadOnly(const std::string& Source, const std::string& Target, bool Folder) {
  if (!MakeMountPoint(Target, Folder)) return Failed("mount point " + Target);
  if (mount(Source.c_str(), Target.c_str(), nullptr, MS_BIND | MS_REC, nullptr) != 0)
    return Failed("bind " + Source);
  if (mount(nullptr, Target.c_str(), nullptr,
            MS_REMOUNT | MS_BIND | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) != 0 &&
      mount(nullptr, Target.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY | MS_NOSUID,
            nullptr) != 0)
    return Failed("read-only " + Target);
  return {};
}

std::string ShowSystem() {
  for (const char* Folder : SystemFolders) {
    struct stat Info;
    if (lstat(Folder, &Info) != 0) continue;
    if (S_ISLNK(Info.st_mode)) {
      char Link[4096];
      const ssize_t Length = readlink(Folder, Link, sizeof Link - 1);
      if (Length <= 0) continue;
      Link[Length] = '\0';
      if (symlink(Link, Inside(Folder).c_str()) != 0) return Failed("link " + std::string(Folder));
    } else if (S_ISDIR(Info.st_mode)) {
      if (std::string Problem = BindReadOnly(Folder, Inside(Folder), true); !Problem.empty())
        return Problem;
    }
  }
  for (const char* File : EtcFiles) {
    struct stat Info;
    if (stat(File, &Info) != 0) continue;
    if (std::string Problem = BindReadOnly(File, Inside(File), S_ISDIR(Info.st_mode));
        !Problem.empty())
      return Problem;
  }
  for (const char* Device : Devices)
    if (std::string Problem = BindReadOnly(Device, Inside(Device), false); !Problem.empty())
      return Problem;
  return {};
}

// Whether Path lies in a system folder, which the view shows whole already: binding it again
// would need a mount point in that read-only folder, and its links (/usr/bin/python3) resolve
// inside the view as they do outside.
bool InSystemFolder(const fs::path& Path) {
  const std::string Text = Path.lexically_normal().string();
  for (const char* Folder : SystemFolders)
    if (Text.starts_with(std::string(Folder) + "/")) return true;
  return false;
}

std::string ShowFiles(const std::vector<TShownFile>& Shown) {
  for (const TShownFile& File : Shown) {
    if (InSystemFolder(File.Path)) continue;
    struct stat Info;
    if (fstat(File.Descriptor, &Info) != 0) continue;
    const std::string Source = "/proc/self/fd/" + std::to_string(File.Descriptor);
    if (std::string Problem = BindReadOnly(Source, Inside(File.Path), S_ISDIR(Info.st_mode));
        !Problem.empty())
      return Problem;
  }
  return {};
}

std::string MountOwn(long TmpMiB, unsigned User, unsigned Group) {
  if (mkdir(Inside("/proc").c_str(), 0555) != 0 && errno != EEXIST) return Failed("/proc");
  if (mount("proc", Inside("/proc").c_str(), "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) !=
      0)
    return Failed("mount /proc");
  if (mkdir(Inside("/tmp").c_str(), 0700) != 0 && errno != EEXIST) return Failed("/tmp");
  const std::string Options = "size=" + std::to_string(TmpMiB) +
                              "m,nr_inodes=4096,mode=700,uid=" + std::to_string(User) +
                              ",gid=" + std::to_string(Group);
  if (mount("tmpfs", Inside("/tmp").c_str(), "tmpfs", MS_NOSUID | MS_NODEV, Options.c_str()) != 0)
    return Failed("mount /tmp");
  return {};
}

// Changes only the flags of the root's mount: nothing is unmounted, and nothing waits.
std::string MakeRootReadOnly() {
  if (mount(nullptr, "/", nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY | MS_NOSUID | MS_NODEV,
            nullptr) != 0)
    return Failed("read-only root");
  return {};
}

// The player's current folder: Here, or /tmp where there is none or it cannot be entered.
std::string EnterFolder(const char* Here) {
  if (Here != nullptr && Here[0] != '\0' && chdir(Here) == 0) return {};
  return chdir("/tmp") == 0 ? "" : Failed("/tmp");
}

bool Within(const std::string& Path, const char* Folder) {
  return Path == Folder || Path.starts_with(std::string(Folder) + "/");
}

// The bytes of File in a new file At of the root, which is still writable.
std::string WriteCopy(const TShownFile& File, const std::string& At) {
  struct stat Info;
  if (fstat(File.Descriptor, &Info) != 0) return Failed("copy of " + File.Path.string());
  const int Target = open(At.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0400);
  if (Target < 0) return Failed("copy of " + File.Path.string());
  // Whom it was readable by, as far as the namespace's ids reach: a player of root runs as
  // nobody, and reads its library only where the file lets others read it.
  [[maybe_unused]] const int Owned = fchown(Target, Info.st_uid, Info.st_gid);
  fchmod(Target, Info.st_mode & 0777);
  off_t Offset = 0;
  ssize_t Sent = 0;
  while ((Sent = sendfile(Target, File.Descriptor, &Offset, LargestCopy)) > 0 ||
         (Sent < 0 && errno == EINTR)) {
  }
  const int SendError = errno;
  close(Target);
  errno = SendError;
  return Sent == 0 ? std::string() : Failed("copy of " + File.Path.string());
}

// File's bytes at its path, with its folders. Under /tmp, the player's own and writable, the copy
// is made in the root and bound there read-only, then its name in the root removed; a file in a
// system folder is there already.
std::string Copy(const TShownFile& File) {
  if (InSystemFolder(File.Path)) return {};
  if (!Within(File.Path.string(), "/tmp")) {
    std::error_code Error;
    fs::create_directories(File.Path.parent_path(), Error);
    return WriteCopy(File, File.Path.string());
  }
  const std::string Written = "/.shown";
  std::string Problem = WriteCopy(File, Written);
  if (Problem.empty()) Problem = BindReadOnly(Written, File.Path.string(), false);
  unlink(Written.c_str());
  return Problem;
}

}  // namespace

std::vector<fs::path> SystemFilesShown() {
  std::vector<fs::path> Paths(std::begin(SystemFolders), std::end(SystemFolders));
  Paths.insert(Paths.end(), std::begin(EtcFiles), std::end(EtcFiles));
  Paths.insert(Paths.end(), std::begin(Devices), std::end(Devices));
  Paths.push_back("/proc");
  return Paths;
}

std::vector<TShownFile> OpenShownFiles(const std::vector<fs::path>& Paths) {
  std::vector<TShownFile> Shown;
  for (const fs::path& Path : Paths) {
    std::error_code Error;
    const fs::path Absolute = fs::absolute(Path, Error).lexically_normal();
    if (Error) continue;
    const int Descriptor = open(Absolute.c_str(), O_PATH | O_CLOEXEC);
    if (Descriptor >= 0) Shown.push_back({Absolute, Descriptor});
  }
  return Shown;
}

std::string StageFileView(long TmpMiB, unsigned User, unsigned Group) {
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    return Failed("private mounts");
  // Room for the copies of what a view entered ahead shows.
  const std::string Options =
      "size=" + std::to_string((LargestCopy >> 20) + 1) + "m,nr_inodes=4096,mode=755";
  if (mount("tmpfs", Staging().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, Options.c_str()) != 0)
    return Failed("the new root");
  // The private /tmp first: a file shown from under the host's /tmp then appears on top of it.
  std::string Problem = ShowSystem();
  if (Problem.empty()) Problem = MountOwn(TmpMiB, User, Group);
  return Problem;
}

// The staging root becomes the root, and the old one is let go: the kernel waits there for a
// grace period of its read-copy-update, a couple of milliseconds.
std::string EnterStagedView() {
  if (chdir(Staging().c_str()) != 0) return Failed("enter the view");
  if (syscall(SYS_pivot_root, ".", ".") != 0) return Failed("pivot_root");
  if (umount2(".", MNT_DETACH) != 0) return Failed("let go of the old root");
  if (chdir("/") != 0) return Failed("enter the view");
  return {};
}

std::string FinishFileView(const std::vector<fs::path>& Paths) {
  char Here[4096];
  const bool HasHere = getcwd(Here, sizeof Here) != nullptr;
  const std::vector<TShownFile> Shown = OpenShownFiles(Paths);
  std::string Problem = ShowFiles(Shown);
  // The current folder is there, empty unless shown, so that a path named from it ("../bot.py")
  // leads where it leads outside.
  if (Problem.empty() && HasHere) {
    std::error_code Error;
    fs::create_directories(Inside(Here), Error);
  }
  if (Problem.empty()) Problem = EnterStagedView();
  if (Problem.empty()) Problem = MakeRootReadOnly();
  for (const TShownFile& File : Shown)
    close(File.Descriptor);
  if (!Problem.empty()) return Problem;
  return EnterFolder(HasHere ? Here : nullptr);
}

bool CopyCanShow(const fs::path& Path) {
  const std::string Text = Path.lexically_normal().string();
  if (!Path.is_absolute() || Within(Text, "/proc") || Text == "/tmp") return false;
  for (const char* File : EtcFiles)
    if (Within(Text, File)) return false;
  for (const char* Device : Devices)
    if (Within(Text, Device)) return false;
  return true;
}

std::string ShowCopies(const std::vector<TShownFile>& Copied, const fs::path& Here) {
  std::string Problem;
  for (const TShownFile& File : Copied) {
    if (Problem.empty()) Problem = Copy(File);
    close(File.Descriptor);
  }
  if (!Problem.empty()) return Problem;
  std::error_code Error;
  if (!Here.empty()) fs::create_directories(Here, Error);
  if (std::string Problem = MakeRootReadOnly(); !Problem.empty()) return Problem;
  return EnterFolder(Here.c_str());
}
