// without-user-namespaces PROGRAM ARGS...: runs PROGRAM as a machine whose distribution forbids
// unprivileged user namespaces would: in a user namespace of its own that maps the ids 0 to
// 65535 onto the same ids outside, and in which no further user namespace can be made. Only root
// may map so many ids; run as another user, it exits with 77, for a test to skip.
#include <fcntl.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace {

constexpr int Skip = 77;

bool WriteFile(const std::string& Path, const std::string& Text) {
  const int File = open(Path.c_str(), O_WRONLY | O_CLOEXEC);
  if (File < 0) return false;
  const bool Written = write(File, Text.data(), Text.size()) == ssize_t(Text.size());
  close(File);
  return Written;
}

// The ids of the namespace can be written only from outside it: by a child of the process, which
// waits on Go until its parent has made the namespace.
[[noreturn]] void MapIds(pid_t Parent, int Go) {
  char Byte;
  while (read(Go, &Byte, 1) < 0 && errno == EINTR) {
  }
  const std::string Folder = "/proc/" + std::to_string(Parent) + "/";
  const char* Map = "0 0 65536\n";
  _exit(WriteFile(Folder + "uid_map", Map) && WriteFile(Folder + "gid_map", Map) ? 0 : 1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("Usage: without-user-namespaces PROGRAM ARGS...\n", stderr);
    return 2;
  }
  if (geteuid() != 0) return Skip;
  int Go[2];
  if (pipe(Go) != 0) return 1;
  const pid_t Parent = getpid();
  const pid_t Mapper = fork();
  if (Mapper < 0) return 1;
  if (Mapper == 0) {
    close(Go[1]);
    MapIds(Parent, Go[0]);
  }
  close(Go[0]);
  if (unshare(CLONE_NEWUSER) != 0) {
    std::perror("without-user-namespaces: unshare");
    return 1;
  }
  close(Go[1]);
  int Status = 0;
  while (waitpid(Mapper, &Status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(Status) || WEXITSTATUS(Status) != 0) {
    std::fputs("without-user-namespaces: the ids could not be mapped\n", stderr);
    return 1;
  }
  if (!WriteFile("/proc/sys/user/max_user_namespaces", "0")) {
    std::perror("without-user-namespaces: max_user_namespaces");
    return 1;
  }
  execvp(argv[1], argv + 1);
  std::perror("without-user-namespaces: exec");
  return 127;
}
