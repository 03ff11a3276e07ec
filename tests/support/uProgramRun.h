// Runs one of our programs as the tests run them: a real process, with what it wrote on its
// standard output and error and how it ended.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct TProgramRun {
  int Status;       // the exit status, or -1 when the program did not exit by itself
  std::string Out;  // its standard output
  std::string Err;  // its standard error
};

// Runs the program Arguments[0] (found in PATH when it names no folder) with the rest as its
// arguments, each passed as it is; its standard input is Input when there is one, else ours.
TProgramRun RunProgram(const std::vector<std::string>& Arguments,
                       const std::optional<std::string>& Input = std::nullopt);

// Runs Command through the shell, for tests that need its words (cd, env, timeout); quote its
// arguments with Quoted.
TProgramRun RunShell(const std::string& Command);

// Arguments followed by More: a command line with options added.
std::vector<std::string> With(std::vector<std::string> Arguments,
                              const std::vector<std::string>& More);

// Text in single quotes for the shell.
std::string Quoted(const std::string& Text);
