// A new process made by the clone system call alone, as fork would make it but without the fork
// handlers of the C library and of the sanitizers: ThreadSanitizer starts a thread of its own in
// every child that fork makes, and a process with two threads can enter no user namespace.
#pragma once

#include <sys/types.h>

// Like fork, from a process with one thread. AsSibling: the new process is a child of the
// caller's parent instead (which can wait for it, and is told when it ends).
pid_t BareFork(bool AsSibling = false);
