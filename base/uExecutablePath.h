// Where the running program lives. Files that ship beside it (the engine, pictures, players) are
// found from here, never from the search path.
#pragma once

#include <filesystem>
#include <string>

// The folder of the running executable, from /proc/self/exe; empty when it cannot be told.
std::filesystem::path ExecutableFolder();

// RelativePath itself when it names a file from the current folder, else the copy beside the
// executable.
std::string FindBesideExecutable(const std::string& RelativePath);
