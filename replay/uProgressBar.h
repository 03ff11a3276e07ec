// A progress bar on standard error, drawn only when standard error is a terminal.
#pragma once

#include <string>

class TProgressBar {
 public:
  explicit TProgressBar(std::string Label);
  ~TProgressBar();
  TProgressBar(const TProgressBar&) = delete;
  TProgressBar& operator=(const TProgressBar&) = delete;

  // Done from 0 to 1.
  void Show(double Done);

 private:
  std::string FLabel;
  bool FOnTerminal;
  int FShown = -1;
};
