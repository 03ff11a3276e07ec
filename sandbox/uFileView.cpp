#include "sandbox/uFileView.h"

#include <fcntl.h>
#include <sys/mount.h>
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

// The staging root becomes the root; the old one is let go, and the new root made read-only.
std::string EnterRoot() {
  if (chdir(Staging().c_str()) != 0) return Failed("enter the view");
  if (syscall(SYS_pivot_root, ".", ".") != 0) return Failed("pivot_root");
  if (umount2(".", MNT_DETACH) != 0) return Failed("let go of the old root");
  if (chdir("/") != 0) return Failed("enter the view");
  if (mount(nullptr, "/", nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY | MS_NOSUID | MS_NODEV,
            nullptr) != 0)
    return Failed("read-only root");
  return {};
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
  if (mount("tmpfs", Staging().c_str(), "tmpfs", MS_NOSUID | MS_NODEV,
            "size=1m,nr_inodes=4096,mode=755") != 0)
    return Failed("the new root");
  // The private /tmp first: a file shown from under the host's /tmp then appears on top of it.
  std::string Problem = ShowSystem();
  if (Problem.empty()) Problem = MountOwn(TmpMiB, User, Group);
  return Problem;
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
  if (Problem.empty()) Problem = EnterRoot();
  for (const TShownFile& File : Shown)
    close(File.Descriptor);
  if (!Problem.empty()) return Problem;
  if (!HasHere || chdir(Here) != 0) return chdir("/tmp") == 0 ? "" : Failed("/tmp");
  return {};
}
