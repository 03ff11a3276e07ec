// Landlock's rules for a player's process: read only where Readable says, write only where Writable
// says, execute only what Executable names, no TCP, and (where the kernel scopes them) no signals
// or abstract Unix sockets beyond the process's own domain.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// The newest Landlock ABI the kernel offers; 0 when it has none.
int LandlockAbi();

// Empty when the rules are in force, else what failed. Needs no new privileges set first.
// Readable: what may be read, and everything beneath.
std::string EnterLandlock(const std::vector<std::filesystem::path>& Readable,
                          const std::vector<std::filesystem::path>& Writable,
                          const std::vector<std::filesystem::path>& Executable);
