#include "tournament/uChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace {

struct TPipe {
  int Read = -1;
  int Write = -1;
  TPipe() {
    int Ends[2];
    // Close-on-exec, so that a match started by another worker meanwhile holds no copy of the
    // write end and this one's reader sees the end of the output.
    if (pipe2(Ends, O_CLOEXEC) != 0) throw std::runtime_error(std::strerror(errno));
    Read = Ends[0];
    Write = Ends[1];
  }
  ~TPipe() {
    if (Read >= 0) close(Read);
    if (Write >= 0) close(Write);
  }
  TPipe(const TPipe&) = delete;
  TPipe& operator=(const TPipe&) = delete;
};

[[noreturn]] void BecomeChild(const std::vector<char*>& Argv, const TPipe& Out, const TPipe& Err,
                              pid_t Parent) {
  setpgid(0, 0);
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != Parent) _exit(127);
  const int Null = open("/dev/null", O_RDONLY);
  if (Null < 0 || dup2(Null, 0) < 0 || dup2(Out.Write, 1) < 0 || dup2(Err.Write, 2) < 0) _exit(127);
  execv(Argv[0], Argv.data());
  _exit(127);
}

// Reads both pipes to their ends, whichever writes first.
void Collect(int OutFd, int ErrFd, TChildResult& Result) {
  pollfd Fds[2] = {{OutFd, POLLIN, 0}, {ErrFd, POLLIN, 0}};
  std::string* Texts[2] = {&Result.Out, &Result.Err};
  int Open = 2;
  char Buffer[8192];
  while (Open > 0) {
    if (poll(Fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error(std::strerror(errno));
    }
    for (int I = 0; I < 2; ++I) {
      if (Fds[I].fd < 0 || Fds[I].revents == 0) continue;
      const ssize_t Read = read(Fds[I].fd, Buffer, sizeof Buffer);
      if (Read > 0) {
        Texts[I]->append(Buffer, size_t(Read));
      } else if (Read == 0 || errno != EINTR) {
        Fds[I].fd = -1;
        --Open;
      }
    }
  }
}

}  // namespace

TChildResult RunChild(const std::vector<std::string>& Argv) {
  std::vector<char*> Arguments;
  for (const std::string& Argument : Argv)
    Arguments.push_back(const_cast<char*>(Argument.c_str()));
  Arguments.push_back(nullptr);
  TPipe Out, Err;
  const pid_t Parent = getpid();
  const pid_t Child = fork();
  if (Child < 0)
    throw std::runtime_error(std::string("cannot start a match: ") + std::strerror(errno));
  if (Child == 0) BecomeChild(Arguments, Out, Err, Parent);
  close(Out.Write);
  Out.Write = -1;
  close(Err.Write);
  Err.Write = -1;
  TChildResult Result;
  Collect(Out.Read, Err.Read, Result);
  int Status = 0;
  while (waitpid(Child, &Status, 0) < 0)
    if (errno != EINTR) throw std::runtime_error(std::strerror(errno));
  if (WIFEXITED(Status))
    Result.ExitStatus = WEXITSTATUS(Status);
  else
    Result.Signal = WIFSIGNALED(Status) ? WTERMSIG(Status) : 0;
  return Result;
}
