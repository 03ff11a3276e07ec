// The words in which a fault is reported to a player's author.
#pragma once

#include <cstdint>
#include <string>

#include "player_process/uPlayerSeat.h"

// Inside a catch block: "threw std::runtime_error: <what>", or "threw <type>" for an exception
// that is no std::exception.
std::string ThrownReason();
// "killed by signal SIGSEGV" or "exited with status 7", from a status of waitpid.
std::string EndedReason(int WaitStatus);
// "used more than 1000 ms of processor time in Proceed2".
std::string OverProcessorTimeReason(int64_t Milliseconds, TEntry Entry);
// "did not answer for 10000 ms": the wall-clock ceiling of a player that sleeps or blocks.
std::string SilentReason(int64_t Milliseconds);
std::string OverMemoryReason(int64_t MiB);
