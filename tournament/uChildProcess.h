// Runs a program as a child process and collects what it prints.
#pragma once

#include <string>
#include <vector>

struct TChildResult {
  int ExitStatus = -1;  // the exit status, or -1 when a signal ended the child
  int Signal = 0;
  std::string Out;
  std::string Err;
};

// Runs Argv[0] with Argv, no shell in between, and waits for it. The child gets a process group
// of its own, so that a Ctrl-C at the terminal reaches only the tournament, and it is killed
// when the thread that started it dies, so that no match outlives a tournament that was killed.
// Raises std::runtime_error when the child cannot be started.
TChildResult RunChild(const std::vector<std::string>& Argv);
