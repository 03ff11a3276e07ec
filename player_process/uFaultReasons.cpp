/*
 * Turns an exception, a wait status or an exceeded limit into the text of a fault, with each
 * function building its string from its arguments or from the exception being handled.
 */
#include "player_process/uFaultReasons.h"

#include <cxxabi.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <typeinfo>

namespace {

std::string CurrentExceptionType() {
  const std::type_info* Type = abi::__cxa_current_exception_type();
  // Null when the exception being handled is not a C++ one.
  if (!Type) return "an exception";
  int Status = 0;
  const std::unique_ptr<char, decltype(&std::free)> Name(
      abi::__cxa_demangle(Type->name(), nullptr, nullptr, &Status), &std::free);
  return Status == 0 && Name ? Name.get() : Type->name();
}

}  // namespace

std::string ThrownReason() {
  const std::string Type = CurrentExceptionType();
  try {
    // Rethrown only to reach what(); with no exception being handled, this would end the process.
    throw;
  } catch (const std::exception& Error) {
    return "threw " + Type + ": " + Error.what();
  } catch (...) {
    return "threw " + Type;
  }
}

std::string EndedReason(int WaitStatus) {
  if (WIFSIGNALED(WaitStatus)) {
    const int Signal = WTERMSIG(WaitStatus);
    // The abbreviation comes without "SIG", and is null for a signal that has none, which is then
    // given by number.
    const char* Name = sigabbrev_np(Signal);
    return "killed by signal " + (Name ? "SIG" + std::string(Name) : std::to_string(Signal));
  }
  if (WIFEXITED(WaitStatus)) return "exited with status " + std::to_string(WEXITSTATUS(WaitStatus));
  return "ended with wait status " + std::to_string(WaitStatus);
}

std::string OverProcessorTimeReason(int64_t Milliseconds, TEntry Entry) {
  return "used more than " + std::to_string(Milliseconds) + " ms of processor time in " +
         EntryName(Entry);
}

std::string SilentReason(int64_t Milliseconds) {
  return "did not answer for " + std::to_string(Milliseconds) + " ms";
}

std::string OverMemoryReason(int64_t MiB) {
  return "used more than " + std::to_string(MiB) + " MiB";
}
