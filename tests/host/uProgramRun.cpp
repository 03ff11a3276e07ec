/*
 * Standard output comes through a pipe while standard error goes to a temporary file, read and
 * removed after the command has ended.
 */
#include "tests/host/uProgramRun.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

std::string Quoted(const std::string& Text) {
  return "'" + Text + "'";
}

TProgramRun RunProgram(const std::string& Command) {
  // mkstemp overwrites the six X's in place, so ErrFile then holds the real name.
  std::string ErrFile = "/tmp/arena-program-err-XXXXXX";
  const int ErrDescriptor = mkstemp(ErrFile.data());
  if (ErrDescriptor >= 0) close(ErrDescriptor);
  TProgramRun Run{-1, "", ""};
  // The braces make the redirection cover every command in a list such as "a; b".
  FILE* Pipe = popen(("{ " + Command + "; } 2>" + Quoted(ErrFile)).c_str(), "r");
  if (Pipe) {
    char Buffer[4096];
    for (size_t Read; (Read = fread(Buffer, 1, sizeof Buffer, Pipe)) > 0;)
      Run.Out.append(Buffer, Read);
    const int Raw = pclose(Pipe);
    Run.Status = WIFEXITED(Raw) ? WEXITSTATUS(Raw) : -1;
  }
  std::ifstream Stream(ErrFile);
  Run.Err.assign(std::istreambuf_iterator<char>(Stream), std::istreambuf_iterator<char>());
  std::remove(ErrFile.c_str());
  return Run;
}
