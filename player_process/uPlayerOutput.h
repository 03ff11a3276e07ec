// What a player's process writes on its standard output and error. The host keeps the read end
// of one pipe: a thread copies what arrives to the player's log (standard error with the team's
// prefix on each line, or a file of its own) as it comes, and keeps it until the host takes it
// when an entry point returns. The player's side flushes its streams before it says an entry has
// returned, so what the host takes then is exactly what was written up to that moment, and no
// request of the player pays anything for its output.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "base/uStopEvent.h"

// What the player wrote since the last time it was taken. Text is kept up to a bound; beyond it
// only the bytes and the line feeds are counted.
struct TPlayerText {
  std::string Text;
  int64_t LostBytes = 0;
  int64_t LostLines = 0;  // line feeds among the lost bytes

  void Keep(const char* Bytes, size_t Size);
};

class TPlayerOutput {
 public:
  // The most text kept between two takes: far more than a match's notes may hold.
  static constexpr size_t KeptLimit = size_t(1) << 20;

  // The pipe and its thread for Team, the lines going to Log (a file of the player's own, which
  // it takes over) or, when Log is -1, to standard error with the team's prefix. Nothing, with
  // Problem set, when the pipe cannot be had.
  static std::unique_ptr<TPlayerOutput> Open(int Log, int32_t Team, std::string& Problem);
  // Takes in what the pipe holds and ends the thread, without waiting for the writers to close
  // the pipe: the seat has ended the player's process by then, and a process that was killed
  // may take milliseconds to let go of its end. What it still wrote while it died is not logged.
  ~TPlayerOutput();
  TPlayerOutput(const TPlayerOutput&) = delete;
  TPlayerOutput& operator=(const TPlayerOutput&) = delete;

  // The pipe's write end, for the player's process (closed on exec); the host closes its own
  // copy once the process has it.
  int WriteEnd() const { return FWriteEnd; }
  void CloseWriteEnd();

  // Tells the thread to take in what the pipe holds and end, without waiting for it: the
  // destructor then only joins it. For a player's process that has been killed.
  void Stop() { FStop.Fire(); }

  TPlayerText Take();
  // Everything written until now that was not taken yet: first what the player gave through
  // Add, then what it wrote (the two ways race each other, so neither order would be truer).
  // Text the player gave as notes in another way (whole lines), kept and logged with the rest.
  void Add(const std::string& Text);

 private:
  TPlayerOutput(int ReadEnd, int WriteEnd, int Log, int32_t Team);
  void CopyWhileOpen();
  // Reads what the pipe holds without waiting; false once every writer has closed it. The caller
  // holds FLock.
  bool ReadAvailable();
  void Log(const char* Bytes, size_t Size);

  int FReadEnd;
  int FWriteEnd;
  int FLog;  // a file of the player's own, or -1: standard error with the prefix
  std::string FPrefix;
  std::mutex FLock;
  TPlayerText FGiven;        // through Add
  TPlayerText FWritten;      // on the pipe
  std::string FPartialLine;  // the start of a line not yet logged, for the prefix
  TStopEvent FStop;          // ends the thread
  std::thread FCopier;
};
