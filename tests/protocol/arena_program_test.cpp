// arena-program's command line, run as the real program: what it refuses before it enters the
// sandbox (status 2, and a word of what is wrong), and what it says of itself.
#include <gtest/gtest.h>

#include <cstdlib>

#include "base/uSanitizers.h"
#include "base/uVersion.h"
#include "tests/support/uProgramRun.h"

namespace {

// The program's path comes first and the arguments follow unchanged, as separate words, so the
// cases need no quoting.
TProgramRun RunArenaProgram(const std::vector<std::string>& Arguments) {
  std::vector<std::string> Command = {ARENA_PROGRAM};
  Command.insert(Command.end(), Arguments.begin(), Arguments.end());
  return RunProgram(Command);
}

TEST(ArenaProgramCommandLine, RefusesWhatCannotBeRunAndSaysWhy) {
  // Most cases differ from a valid command in one point, so the expected message can be tied to
  // it. The second shows that one limit without the other is refused like none at all, and the
  // fifth that a bare "--" still names no program.
  const struct {
    std::vector<std::string> Arguments;
    const char* Says;
  } Cases[] = {
      {{}, "--memory-limit and --cpu-seconds are needed"},
      {{"--memory-limit", "64", "--", "/bin/true"}, "--memory-limit and --cpu-seconds are needed"},
      {{"--memory-limit", "64", "--cpu-seconds", "5"}, "no program named"},
      {{"--memory-limit", "64", "--cpu-seconds", "5", "--"}, "no program named"},
      {{"--memory-limit", "lots", "--cpu-seconds", "5", "--", "/bin/true"},
       "--memory-limit wants a number"},
      {{"--memory-limit", "64", "--cpu-seconds", "-1", "--", "/bin/true"},
       "--cpu-seconds wants a number"},
      {{"--memory-limit", "64", "--cpu-seconds", "5", "--layers", "1x", "--", "/bin/true"},
       "--layers wants a number"},
      {{"--memory-limit", "64", "--cpu-seconds"}, "--cpu-seconds wants a value"},
      {{"--memory-limit", "64", "--cpu-seconds", "5", "--colour", "--", "/bin/true"},
       "unknown option: '--colour'"},
      {{"--memory-limit", "64", "--cpu-seconds", "5", "/bin/true"},
       "unexpected argument: '/bin/true'"},
  };
  for (const auto& Case : Cases) {
    const TProgramRun Run = RunArenaProgram(Case.Arguments);
    EXPECT_EQ(Run.Status, 2) << Case.Says;
    // Says is only the start of the message, hence the search; the prefix checks that the refusal
    // comes from arena-program itself and not from /bin/true.
    EXPECT_NE(Run.Err.find(std::string("arena-program: ") + Case.Says), std::string::npos)
        << Run.Err;
    EXPECT_NE(Run.Err.find("Try 'arena-program --help'."), std::string::npos) << Run.Err;
    // Refusals belong on standard error alone, so a caller reading standard output never takes one
    // for the program's answer.
    EXPECT_EQ(Run.Out, "") << Case.Says;
  }
}

TEST(ArenaProgramCommandLine, SaysWhatItIsAndHowToUseIt) {
  const TProgramRun Version = RunArenaProgram({"--version"});
  EXPECT_EQ(Version.Status, 0);
  EXPECT_EQ(Version.Out, std::string("arena-program ") + ARENA_VERSION + "\n");
  const TProgramRun Help = RunArenaProgram({"--help"});
  EXPECT_EQ(Help.Status, 0);
  // Fragments that begin with a newline match only at the start of a line, which pins the layout
  // of the help and not just its words.
  for (const char* Line :
       {"Usage: arena-program --memory-limit MIB --cpu-seconds S [--layers N] [--refusals FD]\n",
        "\n  --layers N     the sandbox's layers to enter, as arena-player takes them (default "
        "0)\n",
        "\n  --network FD   the players' shared network namespace, which the program joins\n",
        "\n  --version      the program's name and version\n",
        "\nExit status: the program's own, or 126 when the sandbox cannot be entered and 127 when"})
    EXPECT_NE(Help.Out.find(Line), std::string::npos) << Line << "\n" << Help.Out;
}

// The words after "--" are the program's, options of arena-program's own among them.
TEST(ArenaProgramCommandLine, TheWordsAfterTheSeparatorAreTheProgramsOwn) {
  if (UnderAddressSanitizer) {
    // In the sandbox the leak check cannot inspect the process, as in every player's process.
    const char* Given = std::getenv("ASAN_OPTIONS");
    // Appended last because a later option overrides an earlier one, while the other options given
    // stay in force. The child inherits the setting, and it remains set for the rest of this test
    // process.
    setenv("ASAN_OPTIONS", (std::string(Given ? Given : "") + ":detect_leaks=0").c_str(), 1);
  }
  // The "--help" after the separator is the bait: if arena-program took it for its own, it would
  // print its help and exit with 0.
  const TProgramRun Run =
      RunArenaProgram({"--memory-limit", "0", "--cpu-seconds", "5", "--", "/no/such", "--help"});
  EXPECT_EQ(Run.Out, "") << "no help of arena-program's";
  // Which status comes depends on the machine: 126 where the sandbox cannot be entered, 127 where
  // it can and /no/such is then not found. Only the second case can name the program.
  EXPECT_TRUE(Run.Status == 126 || Run.Status == 127) << Run.Status << ": " << Run.Err;
  if (Run.Status == 127) {
    EXPECT_NE(Run.Err.find("'/no/such'"), std::string::npos) << Run.Err;
  }
}

}  // namespace
