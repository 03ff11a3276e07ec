// The players' sandbox in a tournament. Intruders, players that try in their first turn to write
// the tournament's own database, to signal or to rewrite the processes they can name: each act
// fails, each intruder forfeits every match it plays, the sample wins them all, and the database
// holds the honest results, every match played in the full sandbox. On a machine without user
// namespaces the matches are recorded as played in a partial sandbox, or refused when the full
// one is required.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/tournament/uTournamentFixture.h"
#include "tournament/uTournamentDb.h"

namespace {

std::filesystem::path Intruder(const std::string& Act) {
  return std::filesystem::path(ARENA_INTRUDERS_DIR) / ("intruder_" + Act + ".dll");
}

TEST(TournamentIntruders, EachForfeitsEveryMatchAndTheDatabaseHoldsTheHonestResults) {
  TScratchFolder Scratch;
  const std::filesystem::path Db = Scratch / "t.sqlite";
  const char* const Acts[] = {"write_target", "setown", "write_memory"};
  std::vector<std::string> Arguments = {"--db",           Db,
                                        "--json",         "--quiet",
                                        "--turn-budget",  "60000",
                                        "--setup-budget", "60000",
                                        "--armies",       (Scratch / "armies.txt").string(),
                                        "--gauntlet",     SamplePlayer("idle")};
  WriteFile(Scratch / "armies.txt", "1,0,0 1,0,0\n");
  for (const char* Act : Acts)
    Arguments.push_back(Intruder(Act));
  // The act write_target writes the file it is given: the tournament's database.
  setenv("ARENA_INTRUDER_TARGET", Db.c_str(), 1);
  const TChildResult Run = Tournament(Arguments);
  unsetenv("ARENA_INTRUDER_TARGET");
  ASSERT_EQ(Run.ExitStatus, 0) << Run.Err;
  const std::vector<TStoredMatch> Matches = TTournamentDb(Db, TTournamentDb::TMode::Read).Matches();
  ASSERT_EQ(Matches.size(), 2 * std::size(Acts));
  for (const TStoredMatch& Match : Matches) {
    const TMatchRecord& Record = Match.Record;
    const int IntruderSide = Record.Team1.Name == "idle" ? 2 : 1;
    const std::string Act = (IntruderSide == 1 ? Record.Team1 : Record.Team2).Name.substr(9);
    SCOPED_TRACE(Act + " as team " + std::to_string(IntruderSide));
    EXPECT_EQ(Record.Outcome, "forfeit");
    EXPECT_EQ(Record.FaultTeam, IntruderSide) << "only the intruder faults";
    EXPECT_EQ(Record.Winner, 3 - IntruderSide);
    EXPECT_NE(Record.Fault.find(Act + " stopped: "), std::string::npos)
        << "the act failed: " << Record.Fault;
    EXPECT_EQ(Record.Sandbox, "full");
  }
}

TEST(TournamentSandbox, InProcessMatchesAreRecordedAsPlayedWithoutASandbox) {
  TScratchFolder Scratch;
  const std::filesystem::path Db = Scratch / "t.sqlite";
  WriteFile(Scratch / "armies.txt", "1,0,0 1,0,0\n");
  const TChildResult Run = Tournament(
      {"--db", Db, "--quiet", "--in-process", "--turn-budget", "60000", "--setup-budget", "60000",
       "--armies", Scratch / "armies.txt", SamplePlayer("idle"), SamplePlayer("rusher")});
  ASSERT_EQ(Run.ExitStatus, 0) << Run.Err;
  const std::vector<TStoredMatch> Matches = TTournamentDb(Db, TTournamentDb::TMode::Read).Matches();
  ASSERT_EQ(Matches.size(), 2u);
  for (const TStoredMatch& Match : Matches) {
    EXPECT_EQ(Match.Record.Sandbox, "none");
    EXPECT_EQ(Match.Record.Winner, Match.Record.Team1.Name == "rusher" ? 1 : 2)
        << "the rusher beats the idle army from either side";
  }
}

// Runs arena-tournament as on a machine that forbids unprivileged user namespaces.
TChildResult TournamentWithoutUserNamespaces(const std::vector<std::string>& Arguments) {
  std::vector<std::string> Argv = {ARENA_WITHOUT_USER_NAMESPACES, TournamentProgram()};
  Argv.insert(Argv.end(), Arguments.begin(), Arguments.end());
  return RunChild(Argv);
}

constexpr int SkipStatus = 77;

TEST(TournamentSandbox, WithoutUserNamespacesMatchesArePartialOrRefused) {
  TScratchFolder Scratch;
  WriteFile(Scratch / "armies.txt", "1,0,0 1,0,0\n");
  const std::vector<std::string> Match = {"--quiet",
                                          "--turn-budget",
                                          "60000",
                                          "--setup-budget",
                                          "60000",
                                          "--armies",
                                          Scratch / "armies.txt",
                                          SamplePlayer("idle"),
                                          SamplePlayer("rusher")};
  std::vector<std::string> Required = {"--db", Scratch / "required.sqlite",
                                       "--require-full-sandbox"};
  Required.insert(Required.end(), Match.begin(), Match.end());
  const TChildResult Refused = TournamentWithoutUserNamespaces(Required);
  if (Refused.ExitStatus == SkipStatus) GTEST_SKIP() << "only root can take user namespaces away";
  EXPECT_EQ(Refused.ExitStatus, 2) << Refused.Err;
  EXPECT_NE(Refused.Err.find("--require-full-sandbox: the players' sandbox has no user namespaces"),
            std::string::npos)
      << Refused.Err;
  EXPECT_TRUE(
      TTournamentDb(Scratch / "required.sqlite", TTournamentDb::TMode::Read).Matches().empty())
      << "nothing was played";

  std::vector<std::string> Partial = {"--db", Scratch / "partial.sqlite"};
  Partial.insert(Partial.end(), Match.begin(), Match.end());
  const TChildResult Played = TournamentWithoutUserNamespaces(Partial);
  ASSERT_EQ(Played.ExitStatus, 0) << Played.Err;
  const std::vector<TStoredMatch> Matches =
      TTournamentDb(Scratch / "partial.sqlite", TTournamentDb::TMode::Read).Matches();
  ASSERT_EQ(Matches.size(), 2u);
  for (const TStoredMatch& Stored : Matches) {
    EXPECT_EQ(Stored.Record.Outcome, "finished");
    EXPECT_EQ(Stored.Record.Sandbox, "partial");
  }
}

}  // namespace
