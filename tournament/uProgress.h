// How a running tournament tells how far it is: one line kept up to date on a terminal, a plain
// line now and then when standard error is a file or a pipe, or nothing at all.
#pragma once

#include <chrono>
#include <map>
#include <ostream>
#include <string>

class TProgress {
 public:
  enum class TMode { Live, Plain, Quiet };
  using TClock = std::chrono::steady_clock;

  // All: the tournament's matches; Done: those already in the database.
  TProgress(std::ostream& Stream, TMode Mode, int All, int Done, TClock::time_point Start);

  // The points the players hold so far, by name, to name the leader.
  void Credit(const std::string& Player, double Points);
  // One more match stored.
  void MatchDone();
  // Redraws the live line, or writes a plain line when the last is long enough ago.
  void Show(TClock::time_point Now);
  // The last state, ending the live line.
  void Finish(TClock::time_point Now);

  // "120/294 matches, 35.2/s, 0:05 left, leader tactician (40)".
  std::string Line(TClock::time_point Now) const;

  static constexpr std::chrono::seconds PlainInterval{10};
  static constexpr std::chrono::milliseconds LiveInterval{200};

 private:
  std::ostream& FStream;
  TMode FMode;
  int FAll;
  int FDone;
  int FPlayedHere = 0;
  TClock::time_point FStart;
  TClock::time_point FLastShown;
  std::map<std::string, double> FPoints;
};

// "1:05:09" or "0:05".
std::string DurationText(std::chrono::seconds Duration);
