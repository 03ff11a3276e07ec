/*
 * Starts a program with a pipe to its standard input and one from its standard output, and
 * exchanges text lines with it under deadlines. Start makes the pipes and keeps the host's ends,
 * which WriteLine, ReadLine and HasOutput then use. Bytes read wait in FBuffer until a line feed
 * completes them, so a line may arrive in pieces over several calls. Ended and Kill share FStatus,
 * which keeps the wait status once the process is reaped. FindProgram and CommandPlayer turn a
 * player's text into a file and an argument vector.
 */
#include "protocol/uLineProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>

#include "base/uProcessStart.h"

namespace {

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
  // A program that stops reading must not end the host by SIGPIPE.
  signal(SIGPIPE, SIG_IGN);
  // Close-on-exec keeps these descriptors out of other programs the host starts; a stray copy of
  // ToChild[1] there would hide the end of input from this program.
  int ToChild[2], FromChild[2];
  if (pipe2(ToChild, O_CLOEXEC) != 0) return StartFailure(Options.Arguments[0], errno);
  if (pipe2(FromChild, O_CLOEXEC) != 0) {
    const int Error = errno;
    close(ToChild[0]);
    close(ToChild[1]);
    return StartFailure(Options.Arguments[0], Error);
  }
  TProcessStart Start(*Program, Options.Arguments);
  Start.Descriptors = {{ToChild[0], STDIN_FILENO}, {FromChild[1], STDOUT_FILENO}};
  if (Options.ErrorOutput != STDERR_FILENO)
    Start.Descriptors.push_back({Options.ErrorOutput, STDERR_FILENO});
  Start.Descriptors.insert(Start.Descriptors.end(), Options.Given.begin(), Options.Given.end());
  const TStartedProcess Started = StartProcess(Start);
  // The host drops the program's ends: while it held FromChild[1] itself, the end of the program's
  // output would never show.
  close(ToChild[0]);
  close(FromChild[1]);
  if (Started.Pid < 0) {
    close(ToChild[1]);
    close(FromChild[0]);
    return StartFailure(Options.Arguments[0], Started.Error);
  }
  // This affects the host's writing end alone; the program's reading end is a separate open file
  // and its reads still block.
  fcntl(ToChild[1], F_SETFL, fcntl(ToChild[1], F_GETFL) | O_NONBLOCK);
  return std::unique_ptr<TLineProcess>(new TLineProcess(Started.Pid, ToChild[1], FromChild[0]));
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
  // Rounds up, so that 0.4 ms left becomes a wait of 1 and not a busy loop of zero waits; the cap
  // keeps the sum within int.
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
    // EAGAIN means the pipe is full. After Late, part of the line may already be in the pipe, so
    // no new line can follow it.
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
    // With "ab" held and FScanned at 2, a chunk of "c", a line feed and "d" is searched from index
    // 2: Line becomes "abc" and "d" stays for the next call.
    if (const size_t End = FBuffer.find('\n', FScanned); End != std::string::npos) {
      Line = FBuffer.substr(0, End);
      FBuffer.erase(0, End + 1);
      FScanned = 0;
      return TRead::Line;
    }
    FScanned = FBuffer.size();
    // Checked before each read, so endless output without a line feed cannot grow the buffer past
    // MaxLine plus one chunk.
    if (FBuffer.size() > MaxLine) return TRead::TooLong;
    // Comes after the search, so that whole lines written before the program closed its output are
    // still handed out.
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
  // The status is asked for before the deadline is looked at, so a Wait of zero still notices a
  // program that has ended.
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
  // Once reaped, the process id may belong to another process, so a known status must keep it from
  // being killed again.
  if (!FStatus) FStatus = KillAndReap(FPid);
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
  // An empty entry means the current folder: "/a::/b" tries "/a", "." and "/b". The <= lets a
  // trailing ':' count as such an entry too.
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
  // Quotes have no meaning here: "cmd:run 'a b'" gives the three words run, 'a and b'.
  std::istringstream Words(Text.substr(4));
  std::vector<std::string> Arguments;
  for (std::string Word; Words >> Word;)
    Arguments.push_back(Word);
  if (Arguments.empty()) return std::nullopt;
  return Arguments;
}
