#include "sandbox/uBareFork.h"

#include <sched.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

pid_t BareFork(bool AsSibling) {
  // No stack: the child goes on on a copy of the caller's, as after fork.
  return pid_t(
      syscall(SYS_clone, (AsSibling ? CLONE_PARENT : 0) | SIGCHLD, nullptr, nullptr, nullptr, 0));
}
