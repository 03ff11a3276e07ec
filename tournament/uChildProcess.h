// Runs a program as a child process and collects what it prints.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

struct TChildResult {
  int ExitStatus = -1;  // the exit status, or -1 when a signal ended the child
  int Signal = 0;
  std::string Out;        // the start of what it printed, up to TChildLimits::Out bytes
  std::string Err;        // the end of what it wrote to standard error, TChildLimits::ErrTail bytes
  bool TimedOut = false;  // it ran past TChildLimits::Timeout and was killed
};

// What is kept of a child and how long it may run: a child that floods its output or never ends
// must cost the caller neither memory nor its own end.
struct TChildLimits {
  size_t Out = size_t(16) << 20;
  size_t ErrTail = size_t(256) << 10;
  // Past it the child's whole process group is killed; none: it may run as long as it likes.
  std::optional<std::chrono::milliseconds> Timeout;
};

// A pipe whose ends are closed on exec, so that a child that another thread starts meanwhile holds
// no copy of its write end and this one's reader sees the end of the output; each end still open
// is closed with the pipe.
struct TPipe {
  int Read = -1;
  int Write = -1;
  // Raises std::runtime_error when the system has no pipe to give.
  TPipe();
  ~TPipe();
  TPipe(const TPipe&) = delete;
  TPipe& operator=(const TPipe&) = delete;
  // Closes the write end, once the child holds its own copy.
  void CloseWrite();
  // Hands the read end over to the caller, who closes it.
  int TakeRead();
};

// Appends Bytes to Text, which keeps about its last Most bytes: at most twice as many, so that
// the work stays linear in what was written. TailOf cuts it to Most exactly.
void KeepTail(std::string& Text, const char* Bytes, size_t Size, size_t Most);
std::string TailOf(std::string Text, size_t Most);

// Runs Argv[0] with Argv, no shell in between, and waits for it. The child gets a process group
// of its own, so that a Ctrl-C at the terminal reaches only the tournament, and it is killed
// when the thread that started it dies, so that no match outlives a tournament that was killed.
// Raises std::runtime_error when the child cannot be started.
TChildResult RunChild(const std::vector<std::string>& Argv, const TChildLimits& Limits = {});
