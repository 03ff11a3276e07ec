#include "tournament/uMatchWorker.h"

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "base/uJsonText.h"
#include "base/uProcessStart.h"
#include "tournament/uChildProcess.h"

namespace {

using TClock = std::chrono::steady_clock;

// What is kept of a worker's standard error for a match, as of a single arena-run's.
const size_t ErrTail = TChildLimits().ErrTail;

// Whether a request, which is JSON and so UTF-8, carries every argument as it is.
bool CarriedWhole(const std::vector<std::string>& Arguments) {
  for (const std::string& Argument : Arguments)
    if (ParsedJson(JsonText(nlohmann::json(Argument))) != Argument) return false;
  return true;
}

std::string RequestLine(const std::vector<std::string>& Arguments) {
  const std::vector<std::string> Words(Arguments.begin() + 1, Arguments.end());
  return JsonText(nlohmann::json{{"arguments", Words}}) + "\n";
}

// An answer is the report of a match that arena-run would end with status 0, or an object that
// carries the status, its message, and the report when there was one.
TChildResult ReadAnswer(const std::string& Line, const std::string& Err) {
  const nlohmann::json Answer = ParsedJson(Line);
  const auto Status = Answer.is_object() ? Answer.find("status") : Answer.end();
  if (Status == Answer.end()) return {0, 0, Line, Err, false};
  const auto Report = Answer.find("report");
  const auto Error = Answer.find("error");
  // Its message is what the single arena-run would have written last.
  std::string Messages = Err;
  if (Error != Answer.end() && Error->is_string()) {
    if (!Messages.empty() && Messages.back() != '\n') Messages += '\n';
    Messages += Error->get<std::string>();
  }
  return {int(JsonInteger(*Status, 1, 255).value_or(1)), 0,
          Report != Answer.end() ? JsonText(*Report) : "", Messages, false};
}

}  // namespace

TMatchWorker::~TMatchWorker() {
  if (FPid < 0) return;
  try {
    Stop();
  } catch (const std::exception&) {
    Kill();
  }
}

TChildResult TMatchWorker::Run(const std::vector<std::string>& Argv) {
  if (!CarriedWhole(Argv)) return RunChild(Argv, RunnerLimits(FSettings));
  const std::string Request = RequestLine(Argv);
  FErr.clear();
  // A worker that ended while it waited has played nothing of this match: a new one plays it. If
  // that one too ends at once, the wait below finds it ended.
  if (!Sent(Request)) {
    Stop();
    Sent(Request);
  }
  std::string Answer;
  switch (Await(Answer, TClock::now() + FSettings.MatchTimeout)) {
    case TWait::Answered:
      return ReadAnswer(Answer, TailOf(FErr, ErrTail));
    case TWait::Ended: {
      const int Status = Stop();
      return {WIFEXITED(Status) ? WEXITSTATUS(Status) : -1,
              WIFSIGNALED(Status) ? WTERMSIG(Status) : 0, "", TailOf(FErr, ErrTail), false};
    }
    case TWait::TimedOut:
      Kill();
      break;
  }
  return {-1, SIGKILL, "", TailOf(FErr, ErrTail), true};
}

void TMatchWorker::Start() {
  int Requests[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, Requests) != 0)
    throw std::runtime_error(std::string("no socket for arena-run's requests: ") +
                             std::strerror(errno));
  TPipe Answers, Errors;
  TProcessStart Start(FSettings.ArenaRun, {FSettings.ArenaRun.string(), "--serve"});
  Start.Descriptors = {
      {Requests[1], STDIN_FILENO}, {Answers.Write, STDOUT_FILENO}, {Errors.Write, STDERR_FILENO}};
  // Its own group, so that a Ctrl-C at the terminal reaches only the tournament, and a kill
  // reaches the players with it.
  Start.OwnProcessGroup = true;
  const TStartedProcess Child = StartProcess(Start);
  close(Requests[1]);
  if (Child.Pid < 0) {
    close(Requests[0]);
    throw std::runtime_error("cannot start '" + FSettings.ArenaRun.string() +
                             "': " + std::strerror(Child.Error));
  }
  FPid = Child.Pid;
  FRequests = Requests[0];
  FAnswers = Answers.TakeRead();
  FErrors = Errors.TakeRead();
  FPending.clear();
}

bool TMatchWorker::Sent(const std::string& Request) {
  if (FPid < 0) Start();
  for (size_t Done = 0; Done < Request.size();) {
    // No SIGPIPE from a worker that has ended: the tournament goes on.
    const ssize_t Written =
        send(FRequests, Request.data() + Done, Request.size() - Done, MSG_NOSIGNAL);
    if (Written < 0 && errno == EINTR) continue;
    if (Written < 0) return false;
    Done += size_t(Written);
  }
  return true;
}

TMatchWorker::TWait TMatchWorker::Await(std::string& Answer, TClock::time_point Deadline) {
  pollfd Fds[2] = {{FAnswers, POLLIN, 0}, {FErrors, POLLIN, 0}};
  char Buffer[65536];
  for (;;) {
    if (const size_t End = FPending.find('\n'); End != std::string::npos) {
      Answer = FPending.substr(0, End);
      FPending.erase(0, End + 1);
      return TWait::Answered;
    }
    if (Fds[0].fd < 0) return TWait::Ended;
    const auto Left =
        std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - TClock::now()).count();
    if (Left < 0) return TWait::TimedOut;
    if (poll(Fds, 2, int(std::min<long long>(Left, 1 << 30)) + 1) < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error(std::strerror(errno));
    }
    for (pollfd& Fd : Fds) {
      if (Fd.fd < 0 || Fd.revents == 0) continue;
      const ssize_t Read = read(Fd.fd, Buffer, sizeof Buffer);
      if (Read > 0 && &Fd == &Fds[0])
        FPending.append(Buffer, size_t(Read));
      else if (Read > 0)
        KeepTail(FErr, Buffer, size_t(Read), ErrTail);
      else if (Read == 0 || errno != EINTR)
        Fd.fd = -1;
    }
  }
}

int TMatchWorker::Stop() {
  close(FRequests);
  FRequests = -1;
  // What it still writes, the sanitizers' reports at its exit say, is read to its end.
  std::string Ignored;
  while (true) {
    const TWait Wait = Await(Ignored, TClock::now() + FSettings.MatchTimeout);
    if (Wait == TWait::TimedOut) return Kill();
    if (Wait == TWait::Ended) break;
  }
  const int Status = Reap(FPid);
  Forget();
  return Status;
}

int TMatchWorker::Kill() {
  kill(-FPid, SIGKILL);
  const int Status = Reap(FPid);
  Forget();
  return Status;
}

void TMatchWorker::Forget() {
  for (int* Descriptor : {&FRequests, &FAnswers, &FErrors})
    if (*Descriptor >= 0) close(std::exchange(*Descriptor, -1));
  FPid = -1;
}
