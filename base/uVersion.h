// The one line a program prints for --version: its own name and the arena's version number.
#pragma once

#include <string>

// "arena-run 0.2.0" for Program "arena-run".
inline std::string VersionLine(const std::string& Program) {
  return Program + " " + ARENA_VERSION;
}
