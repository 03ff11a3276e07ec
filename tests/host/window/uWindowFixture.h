// The arena's windows in this process, made as the program makes them, under a real X server.
// Each test runs in a process of its own (one match per program run); the players are those in
// the folder dlls beside this test program.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <functional>
#include <string>

#include "host/frmMain.h"
#include "host/frmSettings.h"

class TWindowTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Clicks the start button from inside the event loop, as a user would, and runs the loop until
  // the program is asked to end or Seconds have passed. Answers whether the end was asked for.
  bool ClickStartAndRun(double Seconds);
  // Answers the next modal message box with OK, keeping its text.
  void AnswerNextMessageBox();

  QString BoxText;
  QString BoxTitle;
};

// The JSON line arena-run prints for the players of this program's dlls folder.
std::string RunHeadless(const std::string& Arguments);
