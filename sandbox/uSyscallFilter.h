// The system calls a player's process may make: an allowlist. Everything not on it is refused
// with EPERM; clone3 with ENOSYS, so that the C library starts threads through clone, whose flags
// a filter can read.
//
// When the kernel can hand refused calls to a listener, the filter does so: the host then answers
// each of them (EPERM) and keeps a record of which calls were refused, so that a fault's reason
// can name them. The listener is sent on a socket that the host gave the process.
#pragma once

#include <string>

struct TFilterOptions {
  int RefusalSocket = -1;  // where the listener goes; -1: refuse blindly with EPERM
  // The first exec is the start of a protocol player's program. Without a listener every exec is
  // let through (the file view then decides what may be executed).
  bool MayExec = false;
};

// Installs the filter on the calling thread, which must be the process's only one. Empty when it
// is in force, else what failed.
std::string InstallSyscallFilter(const TFilterOptions& Options);

// Whether the kernel hands refused calls to a listener.
bool RefusalsCanBeRecorded();
