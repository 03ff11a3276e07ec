// The author's runner behind arena-replay --play: plays a match between the players it is given
// with arena-run beside this program, exactly as arena-run plays it (each player sandboxed in a
// process of its own, or loaded into arena-run with --in-process), and holds the replay file
// that the match wrote, for the viewer to show and for the author to keep.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "replay/uReplayFile.h"

class TPlayRunner {
 public:
  // Players: two or more, library files or "cmd:PROGRAM ARGS"; Options: arena-run's own
  // (--team1 S,T,A, --team2 S,T,A, --map M, --in-process ...). The replay is written to Log.
  TPlayRunner(std::filesystem::path ArenaRun, std::vector<std::string> Players,
              std::vector<std::string> Options, std::filesystem::path Log);

  // Plays the match (again) and reads its replay: true when arena-run played it. Otherwise
  // Status() and Problem() say why, and the replay of the match before stays.
  bool Play();
  int Status() const { return FStatus; }  // arena-run's exit status
  const std::string& Problem() const { return FProblem; }
  const std::string& Report() const { return FReport; }  // arena-run's JSON result
  // The replay of the last match played; valid until the second Play after the one that read it
  // succeeds, so that a viewer still showing it can be handed the new one.
  const TReplay& Replay() const { return *FReplay; }
  const std::filesystem::path& Log() const { return FLog; }
  // Copies the replay file of the last match to File; false with the reason in Problem().
  bool SaveAs(const std::filesystem::path& File);

 private:
  std::filesystem::path FArenaRun;
  std::vector<std::string> FPlayers;
  std::vector<std::string> FOptions;
  std::filesystem::path FLog;
  std::unique_ptr<TReplay> FReplay;
  std::unique_ptr<TReplay> FShown;  // the one before, still shown until the viewer takes the new
  int FStatus = 0;
  std::string FProblem;
  std::string FReport;
};
