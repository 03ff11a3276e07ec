// Runs one of our programs as a shell command and keeps what it said and how it ended.
#pragma once

#include <string>

struct TProgramRun {
  int Status;       // the exit status, or -1 when the program did not exit by itself
  std::string Out;  // its standard output
  std::string Err;  // its standard error
};

// Command is handed to the shell as it stands, so quote its arguments as needed.
TProgramRun RunProgram(const std::string& Command);

// Text in single quotes for the shell.
std::string Quoted(const std::string& Text);
