/*
 * Redraws one line in place by means of a carriage return, and ends it with a newline on
 * destruction if anything was drawn.
 */
#include "replay/uProgressBar.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

TProgressBar::TProgressBar(std::string Label)
    : FLabel(std::move(Label)), FOnTerminal(isatty(STDERR_FILENO) == 1) {}

TProgressBar::~TProgressBar() {
  if (FOnTerminal && FShown >= 0) std::fputc('\n', stderr);
}

void TProgressBar::Show(double Done) {
  if (!FOnTerminal) return;
  constexpr int Width = 40;
  const int Percent = int(std::clamp(Done, 0.0, 1.0) * 100);
  // Calls within one whole percent print nothing: 0.505 gives 50, thus 20 marks and 20 dots.
  if (Percent == FShown) return;
  FShown = Percent;
  const int Filled = Percent * Width / 100;
  std::fprintf(stderr, "\r%s [%s%s] %3d%%", FLabel.c_str(),
               std::string(size_t(Filled), '#').c_str(),
               std::string(size_t(Width - Filled), '.').c_str(), Percent);
  std::fflush(stderr);
}
