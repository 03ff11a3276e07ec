// What a protocol player's program needs to see and to execute in the sandbox: the program, its
// interpreter (from its "#!" line, and the dynamic linker of each), and the files and folders
// its command names, so that a script, its kit and a virtual environment are all there.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct TProgramView {
  std::vector<std::filesystem::path> Shown;       // files and folders shown read-only
  std::vector<std::filesystem::path> Executable;  // of those, what may be executed
  // What to execute, with one exec, the only one the sandbox allows: the program where the shell
  // would find it, or for a script whose "#!" line is "/usr/bin/env NAME", the NAME found, with
  // the script and its arguments, as env would start it. Empty when there is no such program.
  std::vector<std::string> Start;
  // The words of the program's "#!" line: its interpreter and that one's argument; empty for a
  // program that has none.
  std::vector<std::string> Interpreter;
};

// Command: the program, as the shell would find it, and its arguments. The folders of PYTHONPATH
// are shown too, for a kit that the command does not name.
TProgramView ProgramView(const std::vector<std::string>& Command);
