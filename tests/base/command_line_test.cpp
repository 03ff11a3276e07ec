// The command line every program reads: the arena's rules for values, and the help's layout.
#include <gtest/gtest.h>

#include "base/uCommandLine.h"

namespace {

// Each test starts from a TCommandLine set up by AddOptions, whose options write into one TGiven.
// Parsed creates that TGiven before the command line, since the option callbacks and flags refer
// to it for as long as the line parses, and hands it back once parsing is done. The help test
// skips parsing and only asks the same table for its text.
struct TGiven {
  std::vector<std::string> Budgets, Files;
  bool Quiet = false, Help = false, Version = false;
};

void AddOptions(TCommandLine& Line, TGiven& Given) {
  Line.Value(
      "--budget", "MS", "wall time for one turn\n(default {default})",
      [&](const std::string& Value) { Given.Budgets.push_back(Value); }, "1000");
  Line.Flag("--quiet", Given.Quiet, "prints nothing");
  Line.Entry("FILE", "the files");
  Line.HelpAndVersion(Given.Help, Given.Version, "arena-test");
  Line.Positionals(Given.Files);
}

TGiven Parsed(const std::vector<std::string>& Arguments) {
  TGiven Given;
  TCommandLine Line("arena-test", "", "");
  AddOptions(Line, Given);
  Line.Parse(Arguments);
  return Given;
}

TEST(CommandLine, ValuesAreTakenInTurnWhateverTheyLookLike) {
  // The first --budget takes "5" and the second takes "--quiet" as its value, so Quiet stays
  // false. A lone "-" counts as a positional, and -h sets Help just as --help would.
  const TGiven Given = Parsed({"a", "--budget", "5", "b", "--budget", "--quiet", "-", "-h"});
  EXPECT_EQ(Given.Budgets, std::vector<std::string>({"5", "--quiet"}));
  EXPECT_EQ(Given.Files, std::vector<std::string>({"a", "b", "-"}));
  EXPECT_FALSE(Given.Quiet) << "--quiet was the value of --budget";
  EXPECT_TRUE(Given.Help);
}

TEST(CommandLine, AnUnknownOptionOrAMissingValueIsAUsageError) {
  const struct {
    std::vector<std::string> Arguments;
    const char* Message;
  } Cases[] = {
      {{"a", "--frobnicate", "b"}, "unknown option: '--frobnicate'"},
      {{"-x"}, "unknown option: '-x'"},
      {{"--quiet", "--budget"}, "--budget wants a value"},
  };
  for (const auto& Case : Cases) {
    try {
      Parsed(Case.Arguments);
      // Reached only when Parsed throws nothing, so a case that parses quietly still fails under
      // its expected message.
      ADD_FAILURE() << Case.Message;
    } catch (const EUsageError& Error) {
      EXPECT_STREQ(Error.what(), Case.Message);
    }
  }
}

TEST(CommandLine, TheHelpLaysTheTableOutUnderTheProgramsProse) {
  TGiven Given;
  TCommandLine Line("arena-test", "Usage: arena-test [FILE...]\n\n", "\nExit status: 0\n");
  AddOptions(Line, Given);
  // {default} is filled in with 1000, and the second line of the description is indented to the
  // description column.
  EXPECT_EQ(Line.Help(), R"(Usage: arena-test [FILE...]

  --budget MS    wall time for one turn
                 (default 1000)
  --quiet        prints nothing
  FILE           the files
  --help         this text
  --version      prints "arena-test" and the arena's version on one line

Exit status: 0
)");
}

}  // namespace
