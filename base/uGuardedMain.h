// The outermost frame of every program. Whatever the program's own handling did not foresee
// ends it with a message on standard error and the status its --help gives for a failure, never
// with the abort of an uncaught exception. A file that grows past the size limit (ulimit -f)
// fails its write, which the program reports as any failed write, instead of killing the
// program with SIGXFSZ before it can say so or remove its temporary files.
#pragma once

#include <functional>

int GuardedMain(const char* Program, int FailureStatus, const std::function<int()>& Main);
