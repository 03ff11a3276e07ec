/*
 * Runs a program's body and turns an exception that escapes it into one line on standard error and
 * FailureStatus.
 */
#include "base/uGuardedMain.h"

#include <csignal>
#include <exception>
#include <iostream>

int GuardedMain(const char* Program, int FailureStatus, const std::function<int()>& Main) {
  std::signal(SIGXFSZ, SIG_IGN);
  try {
    return Main();
  } catch (const std::exception& Error) {
    std::cerr << Program << ": " << Error.what() << '\n';
  } catch (...) {
    std::cerr << Program << ": an error that is no std::exception\n";
  }
  return FailureStatus;
}
