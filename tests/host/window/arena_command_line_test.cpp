// arena's command line, run as the real program without an X display: --help and --version print
// and end, and the window that cannot open says why in one line instead of aborting.
#include <gtest/gtest.h>

#include <string>

#include "tests/host/uProgramRun.h"

namespace {

// Runs arena with Environment (env's own arguments) and Arguments, with a time limit so that a
// program that hangs fails instead of stalling the suite.
TProgramRun RunArena(const std::string& Environment, const std::string& Arguments) {
  return RunProgram("env -u QT_QPA_PLATFORM " + Environment + " timeout 30 " +
                    Quoted(ARENA_PROGRAM) + " " + Arguments);
}

TEST(ArenaCommandLine, WithoutADisplayTheProgramSaysSoInOneLine) {
  struct TCase {
    const char* Environment;
    const char* Arguments;
    const char* Said;
  };
  const TCase Cases[] = {
      {"-u DISPLAY", "", "DISPLAY is not set"},
      {"DISPLAY=", "", "DISPLAY is not set"},
      {"DISPLAY=:7777", "", "':7777' cannot be reached"},
      {"-u DISPLAY", "-display :7778", "':7778' cannot be reached"},
  };
  for (const TCase& Case : Cases) {
    const TProgramRun Run = RunArena(Case.Environment, Case.Arguments);
    const std::string Where = std::string(Case.Environment) + " " + Case.Arguments;
    EXPECT_EQ(Run.Status, 1) << Where << ": " << Run.Err;
    EXPECT_EQ(Run.Out, "") << Where;
    EXPECT_NE(Run.Err.find("needs an X display"), std::string::npos) << Where << ": " << Run.Err;
    EXPECT_NE(Run.Err.find(Case.Said), std::string::npos) << Where << ": " << Run.Err;
    EXPECT_EQ(Run.Err.find('\n'), Run.Err.size() - 1) << Where << ": one line: " << Run.Err;
  }
}

TEST(ArenaCommandLine, HelpAndVersionNeedNoDisplay) {
  const TProgramRun Version = RunArena("-u DISPLAY", "--version");
  EXPECT_EQ(Version.Status, 0) << Version.Err;
  EXPECT_EQ(Version.Out, std::string("arena ") + ARENA_VERSION + "\n");
  const TProgramRun Help = RunArena("-u DISPLAY", "--help");
  EXPECT_EQ(Help.Status, 0) << Help.Err;
  for (const char* Word : {"Usage: arena", "--help", "--version", "X display", "Exit status"})
    EXPECT_NE(Help.Out.find(Word), std::string::npos) << Word << " in " << Help.Out;
}

TEST(ArenaCommandLine, AnotherPlatformThanXOpensWithoutADisplay) {
  // The offscreen platform opens the window where nothing shows it; the program keeps running
  // until the time limit stops it, which shows it got past the display check.
  const std::string Limit = "timeout -s INT 2";
  const TProgramRun Run = RunArena("-u DISPLAY QT_QPA_PLATFORM=offscreen " + Limit, "");
  EXPECT_EQ(Run.Status, 124) << "still running when the time limit came: " << Run.Err;
  EXPECT_EQ(Run.Err.find("needs an X display"), std::string::npos) << Run.Err;
}

}  // namespace
