#include "protocol/uLineProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>

namespace {

// The start of a program, in the new process: its three descriptors, nothing else of the host's,
// and death with the host. Only calls that are safe after fork in a program with threads, up to
// exec; errno goes back through Report when the program cannot be started.
[[noreturn]] void StartInChild(const char* Program, char* const* Arguments, int ErrorOutput,
                               int Third, int Input, int Output, int Report, pid_t Host) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != Host) _exit(127);
  signal(SIGPIPE, SIG_DFL);
  dup2(Input, 0);
  dup2(Output, 1);
  if (ErrorOutput != 2) dup2(ErrorOutput, 2);
  close_range(3, ~0u, CLOSE_RANGE_CLOEXEC);
  if (Third == 3)
    fcntl(3, F_SETFD, 0);
  else if (Third >= 0)
    dup2(Third, 3);
  execv(Program, Arguments);
  const int Error = errno;
  [[maybe_unused]] const ssize_t Written = write(Report, &Error, sizeof Error);
  _exit(127);
}

std::string StartFailure(const std::string& Program, int Error) {
  if (Error == ENOENT) return "no such program: '" + Program + "'";
  return "cannot start '" + Program + "': " + std::strerror(Error);
}

}  // namespace

std::variant<std::unique_ptr<TLineProcess>, std::string> TLineProcess::Start(
    const TOptions& Options) {
  if (Options.Arguments.empty()) return std::string("no program named");
  const std::optional<std::filesystem::path> Program = FindProgram(Options.Arguments[0]);
  if (!Program) return "no such program: '" + Options.Arguments[0] + "'";
  std::vector<char*> Arguments;
  for (const std::string& Argument : Options.Arguments)
    Arguments.push_back(const_cast<char*>(Argument.c_str()));
  Arguments.push_back(nullptr);
  // A program that stops reading must not end the host by SIGPIPE.
  signal(SIGPIPE, SIG_IGN);
  int ToChild[2], FromChild[2], Report[2];
  if (pipe2(ToChild, O_CLOEXEC) != 0) return StartFailure(Options.Arguments[0], errno);
  if (pipe2(FromChild, O_CLOEXEC) != 0 || pipe2(Report, O_CLOEXEC) != 0) {
    const int Error = errno;
    close(ToChild[0]);
    close(ToChild[1]);
    return StartFailure(Options.Arguments[0], Error);
  }
  const pid_t Host = getpid();
  const pid_t Pid = fork();
  if (Pid == 0)
    StartInChild(Program->c_str(), Arguments.data(), Options.ErrorOutput, Options.ThirdDescriptor,
                 ToChild[0], FromChild[1], Report[1], Host);
  const int ForkError = errno;
  for (int End : {ToChild[0], FromChild[1], Report[1]})
    close(End);
  if (Pid < 0) {
    for (int End : {ToChild[1], FromChild[0], Report[0]})
      close(End);
    return StartFailure(Options.Arguments[0], ForkError);
  }
  int Error = 0;
  ssize_t Got;
  do
    Got = read(Report[0], &Error, sizeof Error);
  while (Got < 0 && errno == EINTR);
  close(Report[0]);
  fcntl(ToChild[1], F_SETFL, fcntl(ToChild[1], F_GETFL) | O_NONBLOCK);
  std::unique_ptr<TLineProcess> Process(new TLineProcess(Pid, ToChild[1], FromChild[0]));
  if (Got == sizeof Error) {
    Process->Kill();
    return StartFailure(Options.Arguments[0], Error);
  }
  return Process;
}

TLineProcess::~TLineProcess() {
  Kill();
  if (FInput >= 0) close(FInput);
  close(FOutput);
}

namespace {

// Milliseconds to wait for poll until Deadline; negative once it has passed.
int PollWait(TLineProcess::TClock::time_point Deadline) {
  const auto Left =
      std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - TLineProcess::TClock::now())
          .count();
  return Left < 0 ? -1 : int(std::min<long long>(Left, 1 << 30)) + 1;
}

}  // namespace

TLineProcess::TWrite TLineProcess::WriteLine(const std::string& Line, TClock::time_point Deadline) {
  if (FInput < 0) return TWrite::Closed;
  const std::string Text = Line + "\n";
  size_t Done = 0;
  while (Done < Text.size()) {
    const ssize_t Written = write(FInput, Text.data() + Done, Text.size() - Done);
    if (Written > 0) {
      Done += size_t(Written);
      continue;
    }
    if (Written < 0 && errno == EINTR) continue;
    if (Written == 0 || errno != EAGAIN) return TWrite::Closed;
    const int Wait = PollWait(Deadline);
    if (Wait < 0) return TWrite::Late;
    pollfd Room{FInput, POLLOUT, 0};
    if (poll(&Room, 1, Wait) < 0 && errno != EINTR) return TWrite::Closed;
  }
  return TWrite::Written;
}

TLineProcess::TRead TLineProcess::ReadLine(std::string& Line, TClock::time_point Deadline) {
  for (;;) {
    if (const size_t End = FBuffer.find('\n', FScanned); End != std::string::npos) {
      Line = FBuffer.substr(0, End);
      FBuffer.erase(0, End + 1);
      FScanned = 0;
      return TRead::Line;
    }
    FScanned = FBuffer.size();
    if (FBuffer.size() > MaxLine) return TRead::TooLong;
    if (FOutputClosed) return TRead::Closed;
    const int Wait = PollWait(Deadline);
    if (Wait < 0) return TRead::Late;
    pollfd Ready{FOutput, POLLIN, 0};
    const int Polled = poll(&Ready, 1, Wait);
    if (Polled <= 0) continue;
    char Chunk[65536];
    const ssize_t Got = read(FOutput, Chunk, sizeof Chunk);
    if (Got < 0 && errno == EINTR) continue;
    if (Got <= 0)
      FOutputClosed = true;
    else
      FBuffer.append(Chunk, size_t(Got));
  }
}

bool TLineProcess::HasOutput() {
  if (!FBuffer.empty()) return true;
  if (FOutputClosed) return false;
  pollfd Wait{FOutput, POLLIN, 0};
  if (poll(&Wait, 1, 0) <= 0) return false;
  char Chunk[4096];
  const ssize_t Got = read(FOutput, Chunk, sizeof Chunk);
  if (Got <= 0) {
    FOutputClosed = true;
    return false;
  }
  FBuffer.append(Chunk, size_t(Got));
  return true;
}

void TLineProcess::CloseInput() {
  if (FInput >= 0) close(FInput);
  FInput = -1;
}

std::optional<int> TLineProcess::Ended(std::chrono::milliseconds Wait) {
  const auto Deadline = TClock::now() + Wait;
  while (!FStatus) {
    int Status = 0;
    const pid_t Done = waitpid(FPid, &Status, WNOHANG);
    if (Done == FPid) {
      FStatus = Status;
      break;
    }
    if (Done < 0 && errno != EINTR) break;
    if (TClock::now() >= Deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return FStatus;
}

int TLineProcess::Kill() {
  if (!FStatus) {
    kill(FPid, SIGKILL);
    int Status = 0;
    while (waitpid(FPid, &Status, 0) < 0 && errno == EINTR) {
    }
    FStatus = Status;
  }
  return *FStatus;
}

std::optional<std::filesystem::path> FindProgram(const std::string& Program) {
  const auto Runnable = [](const std::filesystem::path& File) {
    return access(File.c_str(), X_OK) == 0 && !std::filesystem::is_directory(File);
  };
  if (Program.empty()) return std::nullopt;
  if (Program.find('/') != std::string::npos)
    return Runnable(Program) ? std::optional<std::filesystem::path>(Program) : std::nullopt;
  const char* Path = std::getenv("PATH");
  const std::string Folders = Path ? Path : "/usr/local/bin:/usr/bin:/bin";
  for (size_t Start = 0; Start <= Folders.size();) {
    const size_t End = std::min(Folders.find(':', Start), Folders.size());
    const std::filesystem::path Candidate =
        std::filesystem::path(End > Start ? Folders.substr(Start, End - Start) : ".") / Program;
    if (Runnable(Candidate)) return Candidate;
    Start = End + 1;
  }
  return std::nullopt;
}

std::optional<std::vector<std::string>> CommandPlayer(const std::string& Text) {
  if (!Text.starts_with("cmd:")) return std::nullopt;
  std::istringstream Words(Text.substr(4));
  std::vector<std::string> Arguments;
  for (std::string Word; Words >> Word;)
    Arguments.push_back(Word);
  if (Arguments.empty()) return std::nullopt;
  return Arguments;
}
