// The sandbox a player's process enters before it loads the player's library.
//
// It holds back: new privileges (no set-user-ID gains); network sockets and socket pairs; new
// processes (fork, vfork, clone without CLONE_THREAD, clone3, exec); ptrace and reading or
// writing other processes' memory; signals to any process but itself; clearing the death signal
// that ends it with its host. It limits the address space (the memory limit), the CPU time and
// the number of open files, and writes no core files.
// It does not hold back: reading and writing files as the user may (players keep notes), threads,
// memory up to the limit, time within the limits (the host's budget ends a slow call).
#pragma once

#include <cstdint>
#include <string>

struct TSandboxLimits {
  int64_t MemoryMiB;   // the address space; 0 for none
  int64_t CpuSeconds;  // CPU time for the whole process
  int64_t OpenFiles;
  // Whether the process may still replace itself with a program (exec), which then stays in the
  // sandbox: how a protocol player's program is started. New processes stay refused.
  bool MayExec = false;
};

// Empty when the sandbox is in force, else what failed.
std::string EnterSandbox(const TSandboxLimits& Limits);
