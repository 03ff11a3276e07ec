// The one way the arena starts another program: from an argument vector (no shell), in a process
// that has the descriptors it is given and no other of ours, that dies with the thread that
// started it, and whose failed exec is told back to us rather than passed off as an exit.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// A descriptor of ours that the new process gets under a number of its own.
struct TGivenDescriptor {
  int Ours;
  int Theirs;
};

struct TProcessStart {
  TProcessStart(std::filesystem::path Program, std::vector<std::string> Arguments)
      : Program(std::move(Program)), Arguments(std::move(Arguments)) {}

  std::filesystem::path Program;       // the file run, as it is: no search of PATH
  std::vector<std::string> Arguments;  // the argument vector, its first the program's name
  // The whole environment of the new process; none: ours.
  std::optional<std::vector<std::string>> Environment;
  // The standard streams not given here are ours; a descriptor above them is the process's only
  // when it is given here.
  std::vector<TGivenDescriptor> Descriptors;
  // A process group of its own, so that a Ctrl-C at our terminal reaches only us.
  bool OwnProcessGroup = false;
};

struct TStartedProcess {
  pid_t Pid = -1;  // the running program, or -1
  int Error = 0;   // else the errno of what failed, the fork or the exec itself
};

// Starts Start.Program and returns once it runs the program or has failed to. The program starts
// with SIGPIPE at its default, whatever we do with it.
TStartedProcess StartProcess(const TProcessStart& Start);

// Waits for Pid to end, through interruptions; its wait status, or -1 with errno set when it
// cannot be waited for.
int Reap(pid_t Pid);
// Kills Pid, then reaps it; its wait status.
int KillAndReap(pid_t Pid);
// Kills Pid, a process whose end nobody waits for: it is reaped by a later ReapEnded once it has
// ended (or by the system, if the program ends first), so that the caller does not wait while
// the kernel tears a dying process down.
void KillAndReapLater(pid_t Pid);
// Reaps the processes given to KillAndReapLater that have ended.
void ReapEnded();
