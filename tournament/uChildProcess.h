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

// Runs Argv[0] with Argv, no shell in between, and waits for it. The child gets a process group
// of its own, so that a Ctrl-C at the terminal reaches only the tournament, and it is killed
// when the thread that started it dies, so that no match outlives a tournament that was killed.
// Raises std::runtime_error when the child cannot be started.
TChildResult RunChild(const std::vector<std::string>& Argv, const TChildLimits& Limits = {});
