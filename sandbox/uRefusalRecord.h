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

class TRefusalRecord {
 public:
  // Socket: the host's end of the pair whose other end the process's filter sends its listener
  // on; the record takes it over. MayExec: the process's first exec (a protocol player's
  // program) is let through.
  TRefusalRecord(int Socket, bool MayExec);
  // Waits until the process and every thread of it are gone.
  ~TRefusalRecord();
  TRefusalRecord(const TRefusalRecord&) = delete;
  TRefusalRecord& operator=(const TRefusalRecord&) = delete;

  // The names of the first calls refused, each once, in the order they came.
  std::vector<std::string> Refused() const;
  // The pid of the player's process as the host sees it, once the process has said who it is;
  // nothing when it ended first or did not say by Deadline.
  std::optional<pid_t> Player(std::chrono::steady_clock::time_point Deadline);

 private:
  void Serve(int Socket);
  void Note(int Call);

  bool FMayExec;
  mutable std::mutex FLock;
  std::vector<int> FCalls;
  bool FAnnounced = false;  // the process has said who it is, or can no longer
  std::optional<pid_t> FPlayer;
  std::condition_variable FAnnouncement;
  std::thread FServer;
};

// Reason with what the refusals say added: "(tried to start a process, which the sandbox forbids;
// name the interpreter itself, e.g. /usr/bin/python3)" when one of them started a process, else
// "(the sandbox refused NAME)"; Reason as it is when nothing was refused.
std::string WithRefusals(std::string Reason, const std::vector<std::string>& Refused);
