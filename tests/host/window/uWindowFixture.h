// The arena's windows in this process, made as the program makes them, under a real X server.
// Each test runs in a process of its own (one match per program run); the players are those in
// the folder dlls beside this test program.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "host/frmMain.h"
#include "host/frmSettings.h"

class TWindowTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Clicks the start button from inside the event loop, as a user would, and runs the loop until
  // the program is asked to end or Seconds have passed, or, given Done, until Done answers true
  // in the main loop. Answers whether the end was asked for.
  bool ClickStartAndRun(double Seconds, const std::function<bool()>& Done = {});
  // Answers the next modal message box with OK, keeping its text. BoxesAnswered counts the
  // boxes answered by either.
  void AnswerNextMessageBox();
  // Answers every modal message box with OK, keeping each text in BoxTexts and whether the main
  // window was mapped on the screen while it showed in MappedAtBox.
  void AnswerEveryMessageBox();

  QString BoxText;
  QString BoxTitle;
  // Starts a thread that notes in Mapped whether the main window is on the screen 300 ms after
  // Boxes message boxes have been answered, while the handler goes on with placement and the
  // pause after it. Join it once the handler has returned.
  std::thread WatchMappedAfterBoxes(int Boxes, bool& Mapped);

  std::vector<QString> BoxTexts;
  std::vector<bool> MappedAtBox;
  std::atomic<int> BoxesAnswered{0};
};

// Whether the X window is mapped on the screen, asked over a connection of its own, so that a
// thread may ask while the window thread is busy with a match.
bool IsMappedOnScreen(WId Window);

// The JSON line arena-run prints for the players of this program's dlls folder.
std::string RunHeadless(const std::string& Arguments);
