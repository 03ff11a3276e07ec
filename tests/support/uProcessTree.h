// The processes of a test's programs as /proc tells them: who started whom, and whether each
// still runs.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// The processes whose parent is Parent, and those of their own children and so on, as /proc
// tells them now: those that run, not the ended ones that wait to be reaped.
std::vector<pid_t> ChildrenOf(pid_t Parent);
std::vector<pid_t> DescendantsOf(pid_t Parent);
// Whether Pid runs: neither gone nor a zombie.
bool Running(pid_t Pid);
// Its command line, the words joined by spaces; empty once it is gone.
std::string CommandLineOf(pid_t Pid);
