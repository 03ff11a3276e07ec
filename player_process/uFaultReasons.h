// The words in which a fault is reported to a player's author.
#pragma once

#include <cstdint>
#include <string>

// Inside a catch block: "threw std::runtime_error: <what>", or "threw <type>" for an exception
// that is no std::exception.
std::string ThrownReason();
// "killed by signal SIGSEGV" or "exited with status 7", from a status of waitpid.
std::string EndedReason(int WaitStatus);
std::string OverTimeReason(int64_t Milliseconds);
std::string OverMemoryReason(int64_t MiB);
