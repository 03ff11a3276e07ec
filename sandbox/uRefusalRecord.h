// The host's end of the socket it shares with a player's sandbox. On it the player's process
// first says who it is (sandbox/uProcessAnnouncement.h), then its filter sends the listener for
// refused calls. The host keeps the pid, and a record of the system calls that the sandbox
// refused, with the words that a fault's reason adds for them. The process cannot write this
// record: the host answers each refused call itself.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/uStopEvent.h"

class TRefusalRecord {
 public:
  // Socket: the host's end of the pair whose other end the process's filter sends its listener
  // on; the record takes it over. MayExec: the process's first exec (a protocol player's
  // program) is let through.
  TRefusalRecord(int Socket, bool MayExec);
  // Stops answering at once, without waiting for the process to be gone: its seat has ended it
  // by then, and a process that was killed may take milliseconds to be gone. A refused call it
  // still makes meanwhile fails.
  ~TRefusalRecord();
  TRefusalRecord(const TRefusalRecord&) = delete;
  TRefusalRecord& operator=(const TRefusalRecord&) = delete;

  // Stops answering, without waiting for the thread: the destructor then only joins it. For a
  // player's process that has been killed.
  void Stop();

  // The names of the first calls refused, each once, in the order they came.
  std::vector<std::string> Refused() const;
  // The pid of the player's process as the host sees it, once the process has said who it is;
  // nothing when it ended first or did not say by Deadline.
  std::optional<pid_t> Player(std::chrono::steady_clock::time_point Deadline);

  // Waits until the process has entered its sandbox (its filter sent the listener, the last step)
  // or can no longer enter it, or until Deadline; false at the deadline.
  bool AwaitEntry(std::chrono::steady_clock::time_point Deadline);

 private:
  void Serve();
  // Waits for the next refused call; false once the listener is closed or the record stops.
  bool NextCall(int Listener);
  void Note(int Call);
  void Entered();

  int FSocket;
  bool FMayExec;
  mutable std::mutex FLock;
  std::condition_variable FNews;  // the process has said who it is, or has entered its sandbox
  bool FAnnounced = false;        // the process has said who it is, or can no longer
  std::optional<pid_t> FPlayer;
  bool FEntered = false;
  std::vector<int> FCalls;
  TStopEvent FStop;  // stops the thread
  std::thread FServer;
};

// The longest the arena's own set-up of a player's sandbox may take, on the busiest machine; a
// player's setup budget begins after it.
inline constexpr std::chrono::seconds SandboxEntryBound{60};

// Reason with what the refusals say added: "(tried to start a process, which the sandbox forbids;
// name the interpreter itself, e.g. /usr/bin/python3)" when one of them started a process, else
// "(the sandbox refused NAME)"; Reason as it is when nothing was refused.
std::string WithRefusals(std::string Reason, const std::vector<std::string>& Refused);
