// The protocol players of the tests, as arena-run is given them ("cmd:PYTHON SCRIPT ARGS"), and
// the environment they run in: the Python kit on PYTHONPATH.
#pragma once

#include <filesystem>
#include <string>

#include "tests/player_process/uRunArena.h"

// Points PYTHONPATH at the kit, for the players of every arena-run started after it.
void UsePythonKit();

std::string PythonPlayer(const std::filesystem::path& Script, const std::string& Arguments = "");
std::filesystem::path PythonRusher();                        // the kit's sample rusher
std::filesystem::path Python();  // the interpreter the build found, by its path
std::filesystem::path TestScript(const std::string& Name);   // tests/protocol/players/<Name>
std::filesystem::path TestLibrary(const std::string& Name);  // a C++ twin, <Name>.dll

// A replay file as two matches between different players must agree on it: without the names of
// the players in its header and its result.
std::string WithoutPlayerNames(const std::string& Replay);
