// The author's runner behind arena-replay --play: plays a match between the players it is given
// with arena-run beside this program, exactly as arena-run plays it (each player sandboxed in a
// process of its own, or loaded into arena-run with --in-process), reads the replay's lines as
// arena-run writes them, so that a viewer shows the match as it comes, and keeps the replay file
// that the match wrote, for the author to save.
#pragma once

#include <QProcess>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "replay/uReplayFile.h"

class TPlayRunner {
 public:
  // Players: two or more, library files or "cmd:PROGRAM ARGS"; Options: arena-run's own
  // (--team1 S,T,A, --team2 S,T,A, --map M, --in-process ...). The replay is written to Log.
  // The callbacks run on the thread of Qt's event loop, which must run for the match to be seen.
  TPlayRunner(std::filesystem::path ArenaRun, std::vector<std::string> Players,
              std::vector<std::string> Options, std::filesystem::path Log);
  ~TPlayRunner();
  TPlayRunner(const TPlayRunner&) = delete;
  TPlayRunner& operator=(const TPlayRunner&) = delete;

  // The placement is over (or the match ended without one): Replay() can be shown, and grows.
  std::function<void()> Placed;
  // More of the match came.
  std::function<void()> Grew;
  // The match is over: Played() tells whether arena-run played it, else Problem() says why.
  std::function<void()> Ended;

  // Starts a match (again) from the players' files as they are now; false, with Problem(), when
  // arena-run cannot be started. A match under way is not started twice.
  bool Start();
  bool Running() const { return FRun != nullptr; }
  bool Played() const { return FPlayed; }
  int Status() const { return FStatus; }  // arena-run's exit status
  const std::string& Problem() const { return FProblem; }
  const std::string& Report() const { return FReport; }  // arena-run's JSON result

  // The replay of the match under way or over, as much of it as came; nullptr before any.
  // The one before stays valid until this one is Placed, so that a viewer still showing it can
  // be handed the new one.
  const TReplay* Replay() const { return FReader ? &FReader->Replay() : nullptr; }
  const std::filesystem::path& Log() const { return FLog; }
  // Copies the replay file of the last match played to File; false with the reason in Problem().
  bool SaveAs(const std::filesystem::path& File);

 private:
  void Read();
  void Finished(int ExitCode, QProcess::ExitStatus Status);
  void TakeLines(bool AtEnd);
  void Fail(const std::string& Problem);

  std::filesystem::path FArenaRun;
  std::vector<std::string> FPlayers;
  std::vector<std::string> FOptions;
  std::filesystem::path FLog;
  QTemporaryDir FScratch;  // holds the pipe the replay's lines come through
  std::string FPipe;
  int FPipeFd = -1;
  std::unique_ptr<QSocketNotifier> FNotifier;
  std::unique_ptr<QProcess> FRun;
  std::string FPending;  // of a line not yet whole
  std::unique_ptr<TReplayReader> FReader;
  std::unique_ptr<TReplayReader> FShown;  // the one before, until the new one is placed
  bool FPlaced = false;
  bool FPlayed = false;
  int FStatus = 0;
  std::string FProblem;
  std::string FReport;
};
