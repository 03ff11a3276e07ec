/*
 * Starts a child with its input on /dev/null and its two outputs on pipes, then reads both at once
 * until they end or the deadline passes. RunChild drives it: start, drop the parent's write ends,
 * Collect, kill on a timeout, reap. Standard output keeps its beginning and standard error its
 * end, so memory stays bounded while the child can go on writing.
 */
#include "tournament/uChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "base/uProcessStart.h"

namespace {

// Keeps the start of the output, up to Most bytes.
void Keep(std::string& Text, const char* Bytes, size_t Size, size_t Most) {
  // The inner min stops the unsigned subtraction from wrapping. With Most 10 and 8 bytes held, 5
  // new bytes add 2.
  Text.append(Bytes, std::min(Size, Most - std::min(Most, Text.size())));
}

// Reads both pipes to their ends, whichever writes first; false when the deadline came first.
bool Collect(int OutFd, int ErrFd, TChildResult& Result, const TChildLimits& Limits) {
  using TClock = std::chrono::steady_clock;
  const std::optional<TClock::time_point> Deadline =
      Limits.Timeout ? std::optional(TClock::now() + *Limits.Timeout) : std::nullopt;
  pollfd Fds[2] = {{OutFd, POLLIN, 0}, {ErrFd, POLLIN, 0}};
  int Open = 2;
  char Buffer[65536];
  while (Open > 0) {
    int Wait = -1;
    if (Deadline) {
      const auto Left =
          std::chrono::duration_cast<std::chrono::milliseconds>(*Deadline - TClock::now()).count();
      if (Left < 0) return false;
      // The milliseconds were cut down, so one is added; otherwise poll would spin with a wait of
      // 0 just before the deadline.
      Wait = int(std::min<long long>(Left, 1 << 30)) + 1;
    }
    if (poll(Fds, 2, Wait) < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error(std::strerror(errno));
    }
    for (int I = 0; I < 2; ++I) {
      if (Fds[I].fd < 0 || Fds[I].revents == 0) continue;
      const ssize_t Read = read(Fds[I].fd, Buffer, sizeof Buffer);
      if (Read > 0) {
        if (I == 0)
          Keep(Result.Out, Buffer, size_t(Read), Limits.Out);
        else
          KeepTail(Result.Err, Buffer, size_t(Read), Limits.ErrTail);
      } else if (Read == 0 || errno != EINTR) {
        // poll ignores a negative descriptor, so the finished pipe stops waking the loop. TPipe
        // still closes the real one.
        Fds[I].fd = -1;
        --Open;
      }
    }
  }
  return true;
}

}  // namespace

TPipe::TPipe() {
  int Ends[2];
  if (pipe2(Ends, O_CLOEXEC) != 0) throw std::runtime_error(std::strerror(errno));
  Read = Ends[0];
  Write = Ends[1];
}

TPipe::~TPipe() {
  if (Read >= 0) close(Read);
  CloseWrite();
}

void TPipe::CloseWrite() {
  if (Write >= 0) close(Write);
  Write = -1;
}

int TPipe::TakeRead() {
  // Leaves -1 behind, so the destructor does not close what the caller now owns.
  return std::exchange(Read, -1);
}

void KeepTail(std::string& Text, const char* Bytes, size_t Size, size_t Most) {
  Text.append(Bytes, Size);
  // Trims after more than Most surplus bytes: with Most 100, 180 held and 30 added make 210, cut
  // to 100.
  if (Text.size() > 2 * Most) Text.erase(0, Text.size() - Most);
}

std::string TailOf(std::string Text, size_t Most) {
  if (Text.size() > Most) Text.erase(0, Text.size() - Most);
  return Text;
}

TChildResult RunChild(const std::vector<std::string>& Argv, const TChildLimits& Limits) {
  if (Argv.empty()) throw std::runtime_error("no program named");
  TPipe Out, Err;
  const int Null = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (Null < 0) throw std::runtime_error(std::string("no /dev/null: ") + std::strerror(errno));
  TProcessStart Start(Argv[0], Argv);
  Start.Descriptors = {
      {Null, STDIN_FILENO}, {Out.Write, STDOUT_FILENO}, {Err.Write, STDERR_FILENO}};
  Start.OwnProcessGroup = true;
  const TStartedProcess Child = StartProcess(Start);
  close(Null);
  // While the parent holds a write end, the pipes cannot reach their end and Collect would wait
  // on.
  Out.CloseWrite();
  Err.CloseWrite();
  if (Child.Pid < 0)
    throw std::runtime_error("cannot start '" + Argv[0] + "': " + std::strerror(Child.Error));
  TChildResult Result;
  if (!Collect(Out.Read, Err.Read, Result, Limits)) {
    Result.TimedOut = true;
    // The negative number signals the whole process group, which OwnProcessGroup made the child
    // lead.
    kill(-Child.Pid, SIGKILL);
  }
  Result.Err = TailOf(std::move(Result.Err), Limits.ErrTail);
  const int Status = Reap(Child.Pid);
  if (Status == -1) throw std::runtime_error(std::strerror(errno));
  if (WIFEXITED(Status))
    Result.ExitStatus = WEXITSTATUS(Status);
  else
    Result.Signal = WIFSIGNALED(Status) ? WTERMSIG(Status) : 0;
  return Result;
}
