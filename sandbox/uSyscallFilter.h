// The system calls a player's process may make: an allowlist. Everything not on it is refused
// with EPERM; clone3 with ENOSYS, so that the C library starts threads through clone, whose flags
// a filter can read.
//
// When the kernel can hand refused calls to a listener, the filter does so: the host then answers
// each of them (EPERM) and keeps a record of which calls were refused, so that a fault's reason
// can name them. The listener is sent on a socket that the host gave the process.
#pragma once

#include <linux/filter.h>

#include <string>
#include <vector>

struct TFilterOptions {
  int RefusalSocket = -1;  // where the listener goes; -1: refuse blindly with EPERM
  // The first exec is the start of a protocol player's program. Without a listener every exec is
  // let through (the file view then decides what may be executed).
  bool MayExec = false;

  bool operator==(const TFilterOptions&) const = default;
};

// The filter as the kernel takes it. Compiling it (libseccomp) takes a millisecond or two, so a
// program that starts many players' processes compiles it once: the one thing that differs
// between them, the process's own pid that the rules on signals name, is put in as it is
// installed.
struct TCompiledFilter {
  TFilterOptions Options;
  std::vector<sock_filter> Program;
};

// Empty when compiled, else what failed.
std::string CompileSyscallFilter(const TFilterOptions& Options, TCompiledFilter& Filter);
// Installs Filter on the calling thread, which must be the process's only one, and sends the
// listener for refused calls, if it has one. Empty when it is in force, else what failed.
std::string InstallSyscallFilter(const TCompiledFilter& Filter);
// Both in one.
std::string InstallSyscallFilter(const TFilterOptions& Options);

// Whether the kernel hands refused calls to a listener.
bool RefusalsCanBeRecorded();
