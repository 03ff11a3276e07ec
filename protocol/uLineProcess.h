// A program started with pipes on its standard input and output, spoken to one line at a time.
// The program is started from an argument vector (no shell), gets no descriptor of the host's
// but the three standard ones (and a third one if asked), and dies with the host.
#pragma once

#include "base/uProcessStart.h"

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

class TLineProcess {
 public:
  using TClock = std::chrono::steady_clock;

  struct TOptions {
    std::vector<std::string> Arguments;  // the program, then its arguments
    int ErrorOutput = 2;                 // the descriptor that becomes the program's stderr
    // More of ours that the program gets, under numbers above its standard streams.
    std::vector<TGivenDescriptor> Given;
  };

  // The running program, or why it could not be started ("no such program: 'pyhton3'").
  static std::variant<std::unique_ptr<TLineProcess>, std::string> Start(const TOptions& Options);

  ~TLineProcess();
  TLineProcess(const TLineProcess&) = delete;
  TLineProcess& operator=(const TLineProcess&) = delete;

  enum class TWrite {
    Written,
    Closed,  // the program no longer reads (it closed its input or ended)
    Late,    // the program did not take the whole line by the deadline
  };
  // The program's input never blocks the host: a program that stops reading while it writes
  // and writes fills the pipe, and the host waits for room only until Deadline.
  TWrite WriteLine(const std::string& Line, TClock::time_point Deadline);

  enum class TRead {
    Line,     // a whole line, without its line feed
    Closed,   // the program closed its output, or ended
    Late,     // nothing by the deadline
    TooLong,  // more than MaxLine bytes without a line feed
  };
  static constexpr size_t MaxLine = size_t(1) << 20;
  // Each byte is looked at once, however the line arrives.
  TRead ReadLine(std::string& Line, TClock::time_point Deadline);
  // Whether the program has written something (or closed its output) that was not read yet.
  bool HasOutput();
  // What the program wrote that was not read yet, up to the first line feed.
  std::string Unread() const { return FBuffer.substr(0, FBuffer.find('\n')); }

  pid_t Pid() const { return FPid; }

  // Ends the program's input, so that it can end by itself.
  void CloseInput();
  // The program's wait status once it has ended within Wait, else nothing.
  std::optional<int> Ended(std::chrono::milliseconds Wait);
  // Kills the program if it still runs and reaps it; its wait status.
  int Kill();

 private:
  TLineProcess(pid_t Pid, int Input, int Output) : FPid(Pid), FInput(Input), FOutput(Output) {}

  pid_t FPid;
  int FInput;   // our end of the program's standard input
  int FOutput;  // our end of the program's standard output
  std::string FBuffer;
  size_t FScanned = 0;  // the bytes of FBuffer known to hold no line feed
  bool FOutputClosed = false;
  std::optional<int> FStatus;
};

// The program's file as the shell would find it: Program itself when it holds a '/', else the
// first executable file of that name in a folder of PATH. Nothing when there is none.
std::optional<std::filesystem::path> FindProgram(const std::string& Program);

// Whether a player named on a command line is a protocol player, "cmd:PROGRAM ARGS...".
inline bool IsCommandPlayer(const std::string& Text) {
  return Text.starts_with("cmd:");
}

// The program and arguments of "cmd:PROGRAM ARGS...": the text after "cmd:" split at blanks.
// Nothing when the text is not of that form or names no program.
std::optional<std::vector<std::string>> CommandPlayer(const std::string& Text);
