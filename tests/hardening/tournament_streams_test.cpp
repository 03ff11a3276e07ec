// The tournament's side of the streams: what it keeps of a child's output, and its watchdog for
// a match whose arena-run does not end, with the retry on the next run and the final error.
#include <gtest/gtest.h>

#include "tests/tournament/uTournamentFixture.h"
#include "tournament/uTournamentDb.h"

namespace {

// Gives the player as a command and not as a file: "cmd:", the Python interpreter, the script and
// the mode, parted by spaces.
std::string HostileProtocolPlayer(const std::string& Mode) {
  return "cmd:" + std::string(ARENA_PYTHON) + " " + ARENA_HARDENING_SCRIPTS_DIR + "/hostile.py " +
         Mode;
}

TEST(TournamentStreams, OfAChildOnlyTheStartOfItsOutputAndTheEndOfItsErrorsAreKept) {
  struct TCase {
    const char* Command;
    size_t Out;
    size_t Err;
    const char* ErrEnd;
  };
  // The first child writes 20000000 bytes, of which the first 16777216 are kept. The second writes
  // 3000004 bytes of errors, of which the last 262144 are kept, so the END written last survives.
  const TCase Cases[] = {
      {"head -c 20000000 /dev/zero | tr '\\0' x", size_t(16) << 20, 0, ""},
      {"head -c 3000000 /dev/zero | tr '\\0' x >&2; echo END >&2", 0, size_t(256) << 10,
       "xxxEND\n"},
  };
  for (const TCase& Case : Cases) {
    const TChildResult Child = RunChild({"/bin/sh", "-c", Case.Command});
    // The rest has to be read and dropped: if reading stopped at the limit, the child would block
    // on a full pipe or die of a broken one and not end with 0.
    EXPECT_EQ(Child.ExitStatus, 0) << Case.Command;
    EXPECT_EQ(Child.Out.size(), Case.Out) << Case.Command;
    EXPECT_EQ(Child.Err.size(), Case.Err) << Case.Command;
    EXPECT_TRUE(Child.Err.ends_with(Case.ErrEnd)) << Case.Command;
  }
}

TEST(TournamentStreams, AMatchThatHangsIsKilledTriedOnceMoreAndThenAFinalError) {
  TScratchFolder Scratch;
  // The timeout of 1 s is far below the turn budget of 60000 ms, so it is the watchdog that ends
  // the match and not a forfeit for a slow turn. All three runs use these same words, which lets
  // each one go on from the database of the last.
  const std::vector<std::string> Arguments = {"--db",
                                              (Scratch / "t.sqlite").string(),
                                              "-j",
                                              "2",
                                              "--quiet",
                                              "--match-timeout",
                                              "1",
                                              "--turn-budget",
                                              "60000",
                                              SamplePlayer("idle").string(),
                                              HostileProtocolPlayer("sleep")};
  // Opens the database anew for each call and so sees what the last run stored. It checks that
  // every match is an error that names the timeout, and returns the number of tries of each.
  const auto Tries = [&] {
    std::vector<int> All;
    for (const TStoredMatch& Match :
         TTournamentDb(Scratch / "t.sqlite", TTournamentDb::TMode::Read).Matches()) {
      EXPECT_EQ(Match.Record.Outcome, "error");
      EXPECT_NE(Match.Record.Error.find("match timeout of 1 s"), std::string::npos)
          << Match.Record.Error;
      All.push_back(Match.Tries);
    }
    return All;
  };
  const TChildResult First = Tournament(Arguments);
  EXPECT_EQ(First.ExitStatus, 1) << First.Err;
  EXPECT_NE(First.Err.find("the next run tries them again"), std::string::npos) << First.Err;
  // Two entries, since the pair meets once each way, and one try for each.
  EXPECT_EQ(Tries(), (std::vector<int>{1, 1}));
  const TChildResult Second = Tournament(Arguments);
  EXPECT_EQ(Second.ExitStatus, 1) << Second.Err;
  EXPECT_NE(Second.Err.find("2 matches could not be played twice"), std::string::npos)
      << Second.Err;
  // The second run raises the count of the stored matches and adds no rows: there are still two
  // entries.
  EXPECT_EQ(Tries(), (std::vector<int>{2, 2}));
  const TChildResult Third = Tournament(Arguments);
  EXPECT_EQ(Third.ExitStatus, 1) << "a final error stays in the exit status: " << Third.Err;
  // The count would be 3 if the third run had started them again.
  EXPECT_EQ(Tries(), (std::vector<int>{2, 2})) << "and is not played again";
  EXPECT_NE(Third.Out.find("errors"), std::string::npos) << Third.Out;
  EXPECT_NE(Third.Out.find("2 could not be played twice (not tried again)"), std::string::npos)
      << Third.Out;
  const TChildResult Report =
      Tournament({"standings", "--db", Scratch / "t.sqlite", "--report", Scratch / "report.html"});
  // Showing the standings succeeds although they hold errors; only the runs that play report them
  // by their status.
  EXPECT_EQ(Report.ExitStatus, 0) << Report.Err;
  const std::string Html = ReadFile(Scratch / "report.html");
  EXPECT_NE(Html.find("<th>faults</th><th>errors</th>"), std::string::npos)
      << "the report has an errors column";
  EXPECT_NE(Html.find("<td>0</td><td>2</td><td>0</td>"), std::string::npos)
      << "each player's two matches are its errors, between no faults and no score: " << Html;
  EXPECT_NE(Html.find("2 could not be played twice"), std::string::npos);
}

}  // namespace
