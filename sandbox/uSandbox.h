// The sandbox of a player's process: the one function that a player's process calls, after it
// was started and before the player's library or program is loaded, to enter every layer.
//
// The layers, each of which holds on its own where another is missing:
// - namespaces: new user, pid, mount, IPC, UTS and network namespaces. The process sees only its
//   own processes (its own /proc), no network at all, and a view of the files made of the
//   system's libraries and programs (/usr and its links), what the dynamic linker and the C++
//   runtime read under /etc, /dev/null, /dev/zero and /dev/urandom, the files it was given to
//   see (its player), all read-only, and a private writable /tmp on a small tmpfs that ends with
//   the process; nothing else of the user's. It runs as an unprivileged id (nobody when the host
//   is root) with every capability dropped.
// - Landlock: reading is allowed everywhere in the view (without the view, only in what it would
//   show), writing only in /tmp (and /dev/null),
//   executing only the files named executable, no TCP, no signals or abstract sockets beyond
//   the process.
// - the system calls: an allowlist (sandbox/uSyscallFilter.h).
// - always: not dumpable (no process can read its memory or descriptors through /proc, and it
//   writes no core), no new privileges, a session of its own without a controlling terminal,
//   limits on memory, CPU time, file size, threads and open files, death with its host.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "sandbox/uFileView.h"
#include "sandbox/uSandboxLevel.h"
#include "sandbox/uSyscallFilter.h"

struct TSandboxLimits {
  int64_t MemoryMiB = 1024;   // the address space; 0 for none
  int64_t CpuSeconds = 3600;  // CPU time for the whole process
  int64_t OpenFiles = 64;
  int64_t Threads = 64;      // threads of the process, itself included
  int64_t FileSizeMiB = 64;  // the largest file it may write
  int64_t TmpMiB = 16;       // its private /tmp
};

struct TSandboxOptions {
  TSandboxLimits Limits;
  uint32_t Layers = 0;  // TSandboxLayer flags: what to enter besides what is always entered
  // Files and folders shown read-only at their own paths.
  std::vector<std::filesystem::path> Shown;
  // Of the files in the view, those that may be executed: a protocol player's program and its
  // interpreter. The first exec is then let through, and no other.
  std::vector<std::filesystem::path> Executable;
  // The socket to the host (sandbox/uRefusalRecord.h): the player's process says on it who it is,
  // then the filter sends its listener for refused calls there; -1: none.
  int RefusalSocket = -1;
  // The players' shared empty network namespace (sandbox/uNamespaces.h); -1: one of its own.
  int Network = -1;
  // The system-call filter compiled already, by a program that starts many players' processes;
  // used when it was compiled for what these options ask, else the filter is compiled here.
  const TCompiledFilter* Filter = nullptr;
  // EnterSandboxAhead was called in this process already, and it is in its view: only the files
  // shown are left to enter, by copies of Copied (open for reading, each at its path; see
  // ShowCopies) instead of Shown, as a view entered ahead can bind nothing from outside.
  // Here: the host's folder, made in the view and entered.
  bool EnteredAhead = false;
  std::vector<TShownFile> Copied;
  std::filesystem::path Here;
};

// Empty when the sandbox is in force, else what failed. With the namespaces, the caller's
// process stays outside them and only passes on how the player's process ended: the function
// returns only in the player's process, a new one.
std::string EnterSandbox(const TSandboxOptions& Options);
// What a program that starts many players' processes enters ahead, before it knows the player:
// with the namespaces, everything EnterSandbox would enter of them but the files shown, the view
// itself included, its own network when Network is -1, and the session of its own. Like
// EnterSandbox, it returns only in the player's process, a new one, where EnterSandbox with
// EnteredAhead later enters the rest. Empty when entered, else what failed; the namespaces of
// Layers only.
std::string EnterSandboxAhead(uint32_t Layers, int Network);
