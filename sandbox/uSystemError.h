// How the sandbox says that a step failed: the step, and the system's words for errno.
#pragma once

#include <cerrno>
#include <cstring>
#include <string>

inline std::string Failed(const std::string& What) {
  return What + ": " + std::strerror(errno);
}
