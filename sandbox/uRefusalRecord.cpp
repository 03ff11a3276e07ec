/*
 * Runs one thread per record that takes the process's announcement, then the filter's listener,
 * then answers refused calls until the listener hangs up or the record is stopped. The thread
 * publishes the pid, the entry and the refused call numbers under FLock and signals the first two
 * through FNews, on which Player and AwaitEntry wait. Call numbers become names only when Refused
 * is asked, and WithRefusals turns those into text.
 */
#include "sandbox/uRefusalRecord.h"

#include <linux/seccomp.h>
#include <poll.h>
#include <seccomp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "sandbox/uDescriptorPassing.h"
#include "sandbox/uProcessAnnouncement.h"

namespace {

// A fault's reason names this many calls at most; later ones are not kept.
constexpr size_t MostKept = 8;
constexpr size_t MostNamed = 3;

constexpr const char* ProcessStarts[] = {"fork", "vfork", "clone", "clone3", "execve", "execveat"};

std::string CallName(int Call) {
  char* Name = seccomp_syscall_resolve_num_arch(SCMP_ARCH_NATIVE, Call);
  if (!Name) return "system call " + std::to_string(Call);
  std::string Text = Name;
  std::free(Name);
  return Text;
}

bool IsExec(int Call) {
  return Call == SCMP_SYS(execve) || Call == SCMP_SYS(execveat);
}

}  // namespace

TRefusalRecord::TRefusalRecord(int Socket, bool MayExec) : FSocket(Socket), FMayExec(MayExec) {
  FServer = std::thread([this] { Serve(); });
}

TRefusalRecord::~TRefusalRecord() {
  Stop();
  // The thread still uses FSocket, so it must end before the close.
  FServer.join();
  close(FSocket);
}

void TRefusalRecord::Stop() {
  // Ends a wait for the announcement or the listener as the process's own end of the socket
  // would.
  shutdown(FSocket, SHUT_RDWR);
  FStop.Fire();
}

void TRefusalRecord::Note(int Call) {
  const std::lock_guard<std::mutex> Hold(FLock);
  if (FCalls.size() < MostKept && std::find(FCalls.begin(), FCalls.end(), Call) == FCalls.end())
    FCalls.push_back(Call);
}

// Answers every refused call until the last thread of the process is gone: EPERM, or for the one
// exec allowed, the exec itself.
bool TRefusalRecord::NextCall(int Listener) {
  for (;;) {
    pollfd Wait[2] = {{Listener, POLLIN, 0}, {FStop.Descriptor(), POLLIN, 0}};
    if (poll(Wait, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // Stopping wins when both are ready. A hang-up without POLLIN, as when the filter's last
    // thread is gone, also ends the loop.
    return (Wait[0].revents & POLLIN) && !(Wait[1].revents & POLLIN);
  }
}

void TRefusalRecord::Serve() {
  const std::optional<pid_t> Announced = AnnouncedProcess(FSocket);
  {
    const std::lock_guard<std::mutex> Hold(FLock);
    FPlayer = Announced;
    FAnnounced = true;
  }
  FNews.notify_all();
  const int Listener = Announced ? ReceiveDescriptor(FSocket) : -1;
  // Reported even without a listener, so that AwaitEntry does not sit out its deadline for a
  // process that can no longer enter.
  Entered();
  if (Listener < 0) return;
  while (NextCall(Listener)) {
    seccomp_notif Request;
    // The kernel refuses a request buffer that is not zeroed.
    std::memset(&Request, 0, sizeof Request);
    if (ioctl(Listener, SECCOMP_IOCTL_NOTIF_RECV, &Request) != 0) {
      if (errno == EINTR || errno == ENOENT) continue;
      break;
    }
    seccomp_notif_resp Response;
    std::memset(&Response, 0, sizeof Response);
    Response.id = Request.id;
    if (FMayExec && IsExec(Request.data.nr)) {
      // Spent on the first exec, whether or not that succeeds. After construction only this thread
      // touches the flag, so it needs no lock.
      FMayExec = false;
      // The kernel runs the call itself; error and val have to be zero with this flag, as memset
      // left them.
      Response.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
    } else {
      Note(Request.data.nr);
      Response.error = -EPERM;
    }
    // ENOENT: the caller is gone already, and needs no answer.
    ioctl(Listener, SECCOMP_IOCTL_NOTIF_SEND, &Response);
  }
  close(Listener);
}

void TRefusalRecord::Entered() {
  {
    const std::lock_guard<std::mutex> Hold(FLock);
    FEntered = true;
  }
  FNews.notify_all();
}

bool TRefusalRecord::AwaitEntry(std::chrono::steady_clock::time_point Deadline) {
  std::unique_lock<std::mutex> Hold(FLock);
  return FNews.wait_until(Hold, Deadline, [this] { return FEntered; });
}

std::vector<std::string> TRefusalRecord::Refused() const {
  const std::lock_guard<std::mutex> Hold(FLock);
  std::vector<std::string> Names;
  for (const int Call : FCalls)
    Names.push_back(CallName(Call));
  return Names;
}

std::optional<pid_t> TRefusalRecord::Player(std::chrono::steady_clock::time_point Deadline) {
  std::unique_lock<std::mutex> Hold(FLock);
  // On a timeout FPlayer is still empty, so the result of the wait is not needed.
  FNews.wait_until(Hold, Deadline, [this] { return FAnnounced; });
  return FPlayer;
}

// One process start anywhere in the list decides the wording. Otherwise ptrace, mount, bpf and
// keyctl give "(the sandbox refused ptrace, mount, bpf)".
std::string WithRefusals(std::string Reason, const std::vector<std::string>& Refused) {
  if (Refused.empty()) return Reason;
  for (const std::string& Name : Refused)
    if (std::find(std::begin(ProcessStarts), std::end(ProcessStarts), Name) !=
        std::end(ProcessStarts))
      return Reason +
             " (tried to start a process, which the sandbox forbids; name the interpreter itself, "
             "e.g. /usr/bin/python3)";
  std::string Names;
  for (size_t I = 0; I < Refused.size() && I < MostNamed; ++I)
    Names += (I ? ", " : "") + Refused[I];
  return Reason + " (the sandbox refused " + Names + ")";
}
