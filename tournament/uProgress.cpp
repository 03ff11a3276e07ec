/*
 * Counts a tournament's matches and points and writes them as one line of text. Credit and
 * MatchDone only change the counts; Show writes once the mode's interval has passed, while Finish
 * writes at once unless the mode is Quiet. Time comes from the caller.
 */
#include "tournament/uProgress.h"

#include <cmath>
#include <cstdio>

std::string DurationText(std::chrono::seconds Duration) {
  const long long Total = Duration.count();
  char Text[48];
  // 3909 seconds give 1:05:09; 5 seconds give 0:05.
  if (Total >= 3600)
    std::snprintf(Text, sizeof Text, "%lld:%02lld:%02lld", Total / 3600, Total / 60 % 60,
                  Total % 60);
  else
    std::snprintf(Text, sizeof Text, "%lld:%02lld", Total / 60, Total % 60);
  return Text;
}

TProgress::TProgress(std::ostream& Stream, TMode Mode, int All, int Done, TClock::time_point Start)
    : FStream(Stream), FMode(Mode), FAll(All), FDone(Done), FStart(Start), FLastShown(Start) {}

void TProgress::Credit(const std::string& Player, double Points) {
  FPoints[Player] += Points;
}

void TProgress::MatchDone() {
  ++FDone;
  ++FPlayedHere;
}

std::string TProgress::Line(TClock::time_point Now) const {
  const double Seconds = std::chrono::duration<double>(Now - FStart).count();
  // Only matches played in this run count, since those already stored took none of its time. With
  // 10 played in 4 seconds the rate is 2.5, and 25 left take 10 seconds.
  const double Rate = Seconds > 0 ? FPlayedHere / Seconds : 0;
  char Text[96];
  std::snprintf(Text, sizeof Text, "%d/%d matches, %.1f/s", FDone, FAll, Rate);
  std::string Line = Text;
  const int Left = FAll - FDone;
  if (Left > 0 && Rate > 0)
    Line += ", " + DurationText(std::chrono::seconds(std::lround(Left / Rate))) + " left";
  const std::map<std::string, double>::value_type* Leader = nullptr;
  for (const auto& Entry : FPoints)
    if (!Leader || Entry.second > Leader->second) Leader = &Entry;
  if (Leader && Leader->second > 0) {
    std::snprintf(Text, sizeof Text, "%g", Leader->second);
    Line += ", leader " + Leader->first + " (" + Text + ")";
  }
  return Line;
}

void TProgress::Show(TClock::time_point Now) {
  if (FMode == TMode::Quiet) return;
  const auto Since = Now - FLastShown;
  if (FMode == TMode::Live && Since >= LiveInterval) {
    // Back to the line's start and erase it, so a shorter line leaves no remains.
    FStream << "\r\x1b[K" << Line(Now) << std::flush;
    FLastShown = Now;
  } else if (FMode == TMode::Plain && Since >= PlainInterval) {
    FStream << Line(Now) << std::endl;
    FLastShown = Now;
  }
}

void TProgress::Finish(TClock::time_point Now) {
  if (FMode == TMode::Quiet) return;
  if (FMode == TMode::Live) FStream << "\r\x1b[K";
  FStream << Line(Now) << std::endl;
}
