// arena-tournament run as the real program, with the real arena-run and real player libraries:
// known results, resuming after kill -9, plans run by GNU parallel, and bad input.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <map>
#include <random>
#include <thread>

#include "base/uSanitizers.h"
#include "base/uVersion.h"
#include "tests/support/uAmpleBudgets.h"
#include "tests/support/uProgramRun.h"
#include "tests/tournament/uTournamentFixture.h"
#include "tournament/uTournamentDb.h"

namespace {

using nlohmann::json;

// For an absent player this records a failure and returns an empty object; the caller's at() on it
// then throws, which ends that test.
json PlayerNamed(const json& Standings, const std::string& Name) {
  for (const json& Player : Standings.at("players"))
    if (Player.at("name") == Name) return Player;
  ADD_FAILURE() << "no player " << Name << " in " << Standings.dump();
  return json::object();
}

// Four small compositions, 24 matches for the three samples: enough to stop a tournament in the
// middle, few enough to stay quick under the sanitizers.
void WriteSmallArmies(const std::filesystem::path& File) {
  // Each line is one pairing of army compositions, the first team's and then the second's. Four
  // lines, three pairs of players and both sides for each give 4 * 3 * 2 = 24 matches.
  WriteFile(File, "1,0,0 1,0,0\n0,1,0 0,0,1\n1,1,1 1,1,1\n4,1,2 4,1,2\n");
}

// Four players make six pairs, and each pair meets once on either side: 12 matches, 6 for each
// player. No match is drawn, so each score equals the number of wins, and the scores add up to 6 +
// 4 + 2 + 0 = 12.
TEST(ArenaTournament, SamplesAndAFaultyPlayerEndAsTheyMust) {
  TScratchFolder Scratch;
  const std::string Db = Scratch / "t.sqlite";
  const auto Arguments = With(With({"--db", Db, "--json", "-j", "4"}, AmpleBudgets),
                              With(Samples(), {TestPlayer("tp_thrower").string()}));
  const TChildResult Run = Tournament(Arguments);
  // The thrower's process ends with its error: it forfeits every match, and every match counts.
  EXPECT_EQ(Run.ExitStatus, 0) << Run.Err;
  const json Standings = json::parse(Run.Out);
  const struct {
    const char* Name;
    int Played, Won, Drawn, Lost, Faults;
    double Score;
  } Expected[] = {{"tactician", 6, 6, 0, 0, 0, 6},
                  {"rusher", 6, 4, 0, 2, 0, 4},
                  {"idle", 6, 2, 0, 4, 0, 2},
                  {"tp_thrower", 6, 0, 0, 6, 6, 0}};
  // The place in the table is the expected rank, so this checks the order of the standings as well
  // as the numbers.
  for (size_t Rank = 0; Rank < std::size(Expected); ++Rank) {
    const auto& Want = Expected[Rank];
    const json& Player = Standings.at("players").at(Rank);
    EXPECT_EQ(Player.at("name"), Want.Name) << "rank " << Rank + 1;
    EXPECT_EQ(Player.at("played"), Want.Played) << Want.Name;
    EXPECT_EQ(Player.at("won"), Want.Won) << Want.Name;
    EXPECT_EQ(Player.at("drawn"), Want.Drawn) << Want.Name;
    EXPECT_EQ(Player.at("lost"), Want.Lost) << Want.Name;
    EXPECT_EQ(Player.at("faults"), Want.Faults) << Want.Name;
    EXPECT_EQ(Player.at("score"), Want.Score) << Want.Name;
  }
  EXPECT_EQ(Standings.at("matches"), 12);
  EXPECT_EQ(Standings.at("errors"), 0);
  const json Tactician = PlayerNamed(Standings, "tactician");
  // The bounds must lie strictly on either side of the rating; an interval of no width would fail.
  EXPECT_LT(Tactician.at("low"), Tactician.at("rating"));
  EXPECT_GT(Tactician.at("high"), Tactician.at("rating"));
  // Rows and columns follow the order of the standings: row 0 is tactician, column 1 is rusher.
  EXPECT_EQ(Standings.at("matrix").at("points").at(0).at(1), 2)
      << "tactician took both from rusher";

  for (const TStoredMatch& Match : TTournamentDb(Db, TTournamentDb::TMode::Read).Matches()) {
    const bool Thrower =
        Match.Record.Team1.Name == "tp_thrower" || Match.Record.Team2.Name == "tp_thrower";
    // Compares two truths, so it fails both for a thrower's match that is no forfeit and for a
    // forfeit between two samples.
    EXPECT_EQ(Match.Record.Outcome == "forfeit", Thrower) << Match.Record.Outcome;
    if (Thrower) {
      EXPECT_NE(Match.Record.Fault.find("the thrower gives up"), std::string::npos)
          << Match.Record.Fault;
    }
  }

  const auto Before = StoredMatches(Db);
  EXPECT_EQ(Before.size(), 12u);
  // The same command on the same database: all 12 matches are stored already, so the run reports
  // them done at a speed of 0.0 and must add nothing.
  const TChildResult Again = Tournament(Arguments);
  EXPECT_EQ(Again.ExitStatus, 0) << Again.Err;
  EXPECT_NE(Again.Err.find("12/12 matches, 0.0/s"), std::string::npos)
      << "nothing is played again: " << Again.Err;
  EXPECT_EQ(StoredMatches(Db), Before) << "nothing stored twice";
}

// Keeps every core of the machine busy for as long as it lives. Its threads run a little below
// the matches' priority: a shared test machine may be busy with other work besides, and there a
// hog of full priority can starve a turn of the wall time it needs (its ceiling is 10 s) even
// though its processor time is as small as ever.
constexpr int HogNiceness = 5;

// The constructor starts the spinning threads and the destructor stops and joins them, so the load
// lasts exactly as long as the object's scope.
class THog {
 public:
  THog() {
    // hardware_concurrency may return 0 when the number is unknown; there is still one thread
    // then.
    for (unsigned I = 0; I < std::max(1u, std::thread::hardware_concurrency()); ++I)
      FThreads.emplace_back([this] {
        // On Linux this call with a thread's id changes that thread alone. The thread that starts
        // the tournament keeps its priority, and so do the matches that inherit from it.
        setpriority(PRIO_PROCESS, pid_t(gettid()), HogNiceness);
        // The store gives the loop a visible effect, so that it stays real work. Relaxed order is
        // enough, since the flag guards no other data.
        for (uint64_t Spin = 0; !FStop.load(std::memory_order_relaxed); ++Spin)
          FSink.store(Spin, std::memory_order_relaxed);
      });
  }
  ~THog() {
    // Must come before the joins, or they would wait for loops that never end.
    FStop = true;
    for (std::thread& Thread : FThreads)
      Thread.join();
  }

 private:
  std::atomic<bool> FStop = false;
  std::atomic<uint64_t> FSink = 0;
  std::vector<std::thread> FThreads;
};

// A turn budget far below what a wall-time budget needs on a busy machine, yet still tens of
// times the processor time of a sample's costliest turn (between 5 and 10 ms with every core
// busy: a turn's requests include the player's own system calls, waiting for their answers).
// The sanitizers slow a player's own code down by ten times and more.
constexpr const char* SmallTurnBudget = Sanitized ? "1000" : "250";

// The budgets count the players' own processor time, so a machine whose every core is busy with
// other work gives the verdicts of a quiet one, even with a small budget.
TEST(ArenaTournament, ABusyMachineGivesTheStandingsOfAQuietOne) {
  TScratchFolder Scratch;
  WriteSmallArmies(Scratch / "armies.txt");
  // Plays the same tournament into a database of the given name and returns the standings read
  // from that database, so two runs can be compared as text.
  const auto Play = [&](const std::string& Db) {
    const TChildResult Run =
        Tournament(With({"--db", Scratch / Db, "--armies", Scratch / "armies.txt", "--quiet",
                         "--json", "-j", "4", "--turn-budget", SmallTurnBudget},
                        Samples()));
    EXPECT_EQ(Run.ExitStatus, 0) << Run.Err;
    return StandingsText(Scratch / Db);
  };
  const std::string Quiet = Play("quiet.sqlite");
  std::string Busy;
  {
    // The braces confine the load to the busy run; its threads are joined before the results are
    // compared.
    const THog Hog;
    Busy = Play("busy.sqlite");
  }
  EXPECT_EQ(Busy, Quiet);
  // Equal standings alone could hide a fault that left the result unchanged, so each match of the
  // busy run must also be free of one.
  for (const TStoredMatch& Match :
       TTournamentDb(Scratch / "busy.sqlite", TTournamentDb::TMode::Read).Matches())
    EXPECT_EQ(Match.Record.Fault, "") << MatchKey(Match.Record);
}

// A player that never ends its turn forfeits within the turn budget the tournament hands on.
TEST(ArenaTournament, HandsItsLimitsOnToEveryMatch) {
  TScratchFolder Scratch;
  const TChildResult Run =
      Tournament({"--db", Scratch / "t.sqlite", "--json", "--quiet", "--turn-budget", "300",
                  "--memory-limit", "512", HostilePlayer("hp_loop"), SamplePlayer("idle")});
  ASSERT_EQ(Run.ExitStatus, 0) << Run.Err;
  // Two players meet once on either side, and the looping one is at fault both times.
  EXPECT_EQ(PlayerNamed(json::parse(Run.Out), "hp_loop").at("faults"), 2);
  for (const TStoredMatch& Match :
       TTournamentDb(Scratch / "t.sqlite", TTournamentDb::TMode::Read).Matches())
    EXPECT_NE(Match.Record.Fault.find("used more than 300 ms of processor time"), std::string::npos)
        << Match.Record.Fault;
}

TEST(ArenaTournament, TheTableShowsStandingsAndTheScoreMatrix) {
  TScratchFolder Scratch;
  const TChildResult Run =
      Tournament(With(With({"--db", Scratch / "t.sqlite", "--quiet"}, AmpleBudgets), Samples()));
  ASSERT_EQ(Run.ExitStatus, 0) << Run.Err;
  EXPECT_EQ(Run.Err, "") << "--quiet says nothing";
  // The last text is a number worked out: three samples make three pairs, each played on both
  // sides, so 6 matches.
  for (const char* Text : {"player", "played", "won", "drawn", "lost", "faults", "score", "rating",
                           "95% interval", "score against", "6 matches counted"})
    EXPECT_NE(Run.Out.find(Text), std::string::npos) << Text << " in\n" << Run.Out;
  // The first mention of the name must be the one right after rank 1; "1  " is three characters
  // long, hence the 3. If the name were missing, both searches would give npos, and adding 3 to
  // one of them wraps round to 2, so the check still fails.
  EXPECT_EQ(Run.Out.find("tactician"), Run.Out.find("1  tactician") + 3) << "tactician leads";
  // Nothing is played here: the table is made again from the database and must match the run's own
  // to the letter.
  const TChildResult Standings = Tournament({"standings", "--db", Scratch / "t.sqlite"});
  EXPECT_EQ(Standings.ExitStatus, 0);
  EXPECT_EQ(Standings.Out, Run.Out) << "standings shows what the run showed";
}

TEST(ArenaTournament, AGauntletPlaysOnlyItsPlayer) {
  TScratchFolder Scratch;
  const TChildResult Run =
      Tournament({"--db", Scratch / "t.sqlite", "--json", "--quiet", "--gauntlet",
                  SamplePlayer("idle"), SamplePlayer("rusher"), SamplePlayer("tactician")});
  ASSERT_EQ(Run.ExitStatus, 0) << Run.Err;
  const json Standings = json::parse(Run.Out);
  // Idle meets each of the two others on both sides, 2 * 2 = 4 matches. Rusher and tactician do
  // not meet each other, which leaves them 2 each.
  EXPECT_EQ(Standings.at("matches"), 4);
  EXPECT_EQ(PlayerNamed(Standings, "idle").at("played"), 4);
  EXPECT_EQ(PlayerNamed(Standings, "rusher").at("played"), 2);
  EXPECT_EQ(PlayerNamed(Standings, "tactician").at("played"), 2);
}

TEST(ArenaTournament, PlaysEveryMapByNameOrFile) {
  TScratchFolder Scratch;
  // A map is eight rows of eight cells: one row is written here and the function adds the other
  // seven.
  WriteFile(
      Scratch / "all-forest.map", std::string(8, 'F') + "\n" + []() {
        std::string Rows;
        for (int Row = 1; Row < 8; ++Row)
          Rows += std::string(8, 'F') + "\n";
        return Rows;
      }());
  // A bundled map is stored by its name however it was named, any other map by its file's path.
  const std::string Groves = (std::filesystem::path(ARENA_MAPS_DIR) / "groves.map").string();
  const std::string Forest = (Scratch / "all-forest.map").string();
  // The four maps are named in three ways: two by bare name, one bundled map by its path, and one
  // map of the test's own by path. Two players on both sides give two matches for each.
  const TChildResult Run = Tournament({"--db", Scratch / "t.sqlite", "--json", "--quiet", "--maps",
                                       "standard,fords," + Groves + "," + Forest,
                                       SamplePlayer("tactician"), SamplePlayer("rusher")});
  ASSERT_EQ(Run.ExitStatus, 0) << Run.Err;
  std::map<std::string, int> Maps;
  for (const TStoredMatch& Match :
       TTournamentDb(Scratch / "t.sqlite", TTournamentDb::TMode::Read).Matches()) {
    // A map that could not be played would still be stored as a match, so the count below needs
    // this check beside it.
    EXPECT_NE(Match.Record.Outcome, "error") << Match.Record.Map << ": " << Match.Record.Error;
    ++Maps[Match.Record.Map];
  }
  // The bundled map given as a path is counted under "groves", the same name it would have without
  // the path.
  EXPECT_EQ(Maps, (std::map<std::string, int>{{"standard", 2},
                                              {"fords", 2},
                                              {"groves", 2},
                                              {std::filesystem::absolute(Forest).string(), 2}}));
  // The unknown map is an error in the command, with status 2, even though the database already
  // exists and holds matches.
  const TChildResult Missing = Tournament({"--db", Scratch / "t.sqlite", "--maps", "nowhere",
                                           SamplePlayer("idle"), SamplePlayer("rusher")});
  EXPECT_EQ(Missing.ExitStatus, 2);
  EXPECT_NE(Missing.Err.find("no such map: 'nowhere'"), std::string::npos) << Missing.Err;
}

// The tournament is killed at a random moment, then started again: the database must hold what
// an uninterrupted run holds, no match missing and none twice.
TEST(ArenaTournament, ResumesAfterKill9AsIfNeverStopped) {
  TScratchFolder Scratch;
  WriteSmallArmies(Scratch / "armies.txt");
  const auto Arguments = [&](const std::string& Db) {
    return With(
        With({"--db", Db, "--armies", Scratch / "armies.txt", "--quiet", "-j", "4"}, AmpleBudgets),
        Samples());
  };
  // The uninterrupted run serves twice: its matches are the reference, and its duration tells
  // where in a run the kill should fall.
  const auto Start = std::chrono::steady_clock::now();
  ASSERT_EQ(Tournament(Arguments(Scratch / "whole.sqlite")).ExitStatus, 0);
  const auto Whole = std::chrono::steady_clock::now() - Start;
  const std::vector<std::string> Reference = StoredMatches(Scratch / "whole.sqlite");
  ASSERT_EQ(Reference.size(), 24u);

  // The seed is printed when the comparison fails, so that the moment of the kill can be drawn
  // again.
  const unsigned Seed = std::random_device()();
  std::mt19937 Random(Seed);
  for (int Attempt = 0; Attempt < 2; ++Attempt) {
    const std::string Db = Scratch / ("killed" + std::to_string(Attempt) + ".sqlite");
    // The words and the pointers to them are made before the fork, which leaves the child nothing
    // to do but execv. Argv must outlive that call, since Pointers refers into it.
    std::vector<std::string> Argv = With({TournamentProgram()}, Arguments(Db));
    std::vector<char*> Pointers;
    for (std::string& Word : Argv)
      Pointers.push_back(Word.data());
    Pointers.push_back(nullptr);
    const pid_t Child = fork();
    ASSERT_GE(Child, 0);
    if (Child == 0) {
      execv(Pointers[0], Pointers.data());
      // Reached only when execv fails; _exit ends the child without running the test program's own
      // clean-up a second time.
      _exit(127);
    }
    // Between 5 and 95 percent of the measured duration: if the whole run took 2 s, the kill falls
    // between 0.1 s and 1.9 s. The margins keep it away from the very start and the very end.
    const auto Moment = std::chrono::duration_cast<std::chrono::microseconds>(Whole) *
                        std::uniform_real_distribution<double>(0.05, 0.95)(Random);
    std::this_thread::sleep_for(Moment);
    kill(Child, SIGKILL);
    int Status = 0;
    // The killed process is reaped before the rerun, so the two never use the database together.
    // Until then its number cannot pass to another process, so the kill is harmless even if the
    // run had already ended.
    waitpid(Child, &Status, 0);
    // The same arguments again, on the database the killed run left behind; this run has to supply
    // just the matches that are missing.
    const TChildResult Rerun = Tournament(Arguments(Db));
    EXPECT_EQ(Rerun.ExitStatus, 0) << Rerun.Err;
    EXPECT_EQ(StoredMatches(Db), Reference)
        << "killed after " << Moment.count() << " us (seed " << Seed << ")";
  }
}

// The same tournament played by GNU parallel from a plan, through player files whose names a
// shell would take for commands, imports to the standings of the direct run; a second import
// changes nothing.
TEST(ArenaTournament, APlanRunByGnuParallelImportsToTheDirectStandings) {
  TScratchFolder Scratch;
  // Two pairings of armies, three pairs of players and both sides give 12 matches, the number the
  // import reports below.
  WriteFile(Scratch / "armies.txt", "0,1,0 0,0,1\n4,1,2 4,1,2\n");
  // The name holds a single quote, spaces, both forms of command substitution and a semicolon. If
  // any layer passed it to a shell unquoted, it would break the command or create the file pwned.
  const std::filesystem::path Odd = Scratch / "it's $(touch pwned) `touch pwned` a;b.dll";
  std::filesystem::copy_file(SamplePlayer("rusher"), Odd);
  const std::vector<std::string> Players = {SamplePlayer("idle"), Odd, SamplePlayer("tactician")};
  const auto Common = [&](const std::string& Db) {
    return With({"--db", Db, "--armies", Scratch / "armies.txt", "--quiet"}, AmpleBudgets);
  };
  ASSERT_EQ(Tournament(With(Common(Scratch / "direct.sqlite"), Players)).ExitStatus, 0);

  const std::string Db = Scratch / "planned.sqlite";
  // The plan is given the database too, because it leaves out what is stored there; nothing is
  // yet, so it writes all 12 jobs.
  const TChildResult Plan = Tournament(With(
      With({"plan", "--out", Scratch / "jobs.txt", "--results", Scratch / "results"}, Common(Db)),
      Players));
  ASSERT_EQ(Plan.ExitStatus, 0) << Plan.Err;
  // Parallel runs each line of jobs.txt as a shell command, four at a time. The change of folder
  // matters: a touch hidden in the file name would leave pwned in the scratch folder, where the
  // check below looks for it.
  const TChildResult Parallel =
      RunChild({"/bin/bash", "-c",
                "cd '" + Scratch.Path().string() + "' && parallel --will-cite -j 4 < jobs.txt"});
  ASSERT_EQ(Parallel.ExitStatus, 0) << Parallel.Err;
  EXPECT_FALSE(std::filesystem::exists(Scratch / "pwned")) << "a file name ran as a command";

  const TChildResult Import = Tournament({"import", "--db", Db, Scratch / "results"});
  ASSERT_EQ(Import.ExitStatus, 0) << Import.Err;
  EXPECT_NE(Import.Err.find("12 results stored, 0 already there"), std::string::npos) << Import.Err;
  // Both forms are compared: the standings computed from the matches, and the stored matches
  // themselves.
  EXPECT_EQ(StandingsText(Db), StandingsText(Scratch / "direct.sqlite"));
  EXPECT_EQ(StoredMatches(Db), StoredMatches(Scratch / "direct.sqlite"));

  const auto Imported = StoredMatches(Db);
  // The result files are still in their folder, so this import meets all 12 a second time; it
  // counts them as already there and still ends with status 0.
  const TChildResult Twice = Tournament({"import", "--db", Db, Scratch / "results"});
  EXPECT_EQ(Twice.ExitStatus, 0) << Twice.Err;
  EXPECT_NE(Twice.Err.find("0 results stored, 12 already there"), std::string::npos) << Twice.Err;
  EXPECT_EQ(StoredMatches(Db), Imported);

  // The database now holds every match of this plan, so the job file is written but stays empty.
  const TChildResult Replan =
      Tournament(With(With({"plan", "--out", Scratch / "again.txt"}, Common(Db)), Players));
  EXPECT_EQ(Replan.ExitStatus, 0);
  EXPECT_EQ(ReadFile(Scratch / "again.txt"), "") << "nothing left to play";
}

TEST(ArenaTournament, AChangedPlayerFileIsANewEntrant) {
  TScratchFolder Scratch;
  const std::filesystem::path Mine = Scratch / "mine.dll";
  std::filesystem::copy_file(SamplePlayer("idle"), Mine);
  // The path is the same for both runs; only the bytes behind it change in between.
  const auto Arguments =
      With(With({"--db", Scratch / "t.sqlite", "--json", "--quiet"}, AmpleBudgets),
           {Mine, SamplePlayer("rusher")});
  ASSERT_EQ(Tournament(Arguments).ExitStatus, 0);
  // The idle player is replaced by tactician under the same name, which must make it a different
  // entrant and not a stronger version of the old one.
  std::filesystem::copy_file(SamplePlayer("tactician"), Mine,
                             std::filesystem::copy_options::overwrite_existing);
  const TChildResult Run = Tournament(Arguments);
  ASSERT_EQ(Run.ExitStatus, 0) << Run.Err;
  const json Standings = json::parse(Run.Out);
  // Two matches from the first run and two from the second. The old build's results stay in the
  // standings.
  EXPECT_EQ(Standings.at("matches"), 4) << "the new build played its own matches";
  // Rusher and the two builds of mine. Asserted, because the lines below read the places 0 and 2.
  ASSERT_EQ(Standings.at("players").size(), 3u);
  const std::string Best = Standings.at("players").at(0).at("name");
  const std::string Worst = Standings.at("players").at(2).at("name");
  // Two entrants share a name, so each is shown with a mark after "mine#". The build with
  // tactician's code beats rusher and the one with idle's code loses to it, which puts the two at
  // the top and the bottom.
  EXPECT_TRUE(Best.starts_with("mine#") && Worst.starts_with("mine#")) << Standings.dump();
  EXPECT_NE(Best, Worst);
}

TEST(ArenaTournament, KeepsAReplayOfEveryMatch) {
  TScratchFolder Scratch;
  ASSERT_EQ(
      Tournament(With({"--db", Scratch / "t.sqlite", "--quiet", "--replays", Scratch / "replays"},
                      Samples()))
          .ExitStatus,
      0);
  const auto Matches = TTournamentDb(Scratch / "t.sqlite", TTournamentDb::TMode::Read).Matches();
  ASSERT_EQ(Matches.size(), 6u);
  for (const TStoredMatch& Match : Matches) {
    EXPECT_TRUE(std::filesystem::path(Match.Record.Replay).is_absolute());
    // The stored path must name the folder given on the command line, so that the replay can be
    // found from any working folder.
    EXPECT_EQ(std::filesystem::path(Match.Record.Replay).parent_path(), Scratch / "replays");
    // file_size throws for a file that is not there, so this also proves that the replay exists.
    EXPECT_GT(std::filesystem::file_size(Match.Record.Replay), 0u);
  }
}

// A replay left half written by a run that was killed is removed by the next run; whole ones stay.
TEST(ArenaTournament, TheNextRunRemovesTheReplaysAKilledRunLeftUnfinished) {
  TScratchFolder Scratch;
  std::filesystem::create_directories(Scratch / "replays");
  // A name that goes on after .jsonl is what marks an unfinished replay; the content plays no part
  // here.
  WriteFile(Scratch / "replays" / "killed.jsonl.Ab3xYz", "");
  // A file of another kind in the same folder, which the clean-up must leave alone.
  WriteFile(Scratch / "replays" / "notes.txt", "the author's own\n");
  ASSERT_EQ(Tournament({"--db", Scratch / "t.sqlite", "--quiet", "--replays", Scratch / "replays",
                        SamplePlayer("idle"), SamplePlayer("rusher")})
                .ExitStatus,
            0);
  EXPECT_FALSE(std::filesystem::exists(Scratch / "replays" / "killed.jsonl.Ab3xYz"));
  EXPECT_TRUE(std::filesystem::exists(Scratch / "replays" / "notes.txt"));
  size_t Replays = 0;
  // Adds 1 for each finished replay. The extension is what follows the last dot, so
  // killed.jsonl.Ab3xYz would have .Ab3xYz and not be counted.
  for (const auto& Entry : std::filesystem::directory_iterator(Scratch / "replays"))
    Replays += Entry.path().extension() == ".jsonl";
  EXPECT_EQ(Replays, 2u) << "one for each side";
}

// A player that cannot serve at all is found before any match is played, and the tournament
// does not start: it names the file and the reason.
TEST(ArenaTournament, RefusesToStartWithAPlayerThatCannotServe) {
  TScratchFolder Scratch;
  WriteFile(Scratch / "notes.dll", "no library\n");
  // Three ways to fail: a file that is no library, a library that lacks an entry point, and a
  // command whose interpreter does not exist. Each has a reason of its own in the message.
  const struct {
    std::string Player;
    std::string Reason;
  } Cases[] = {
      {(Scratch / "notes.dll").string(), "it cannot be loaded"},
      {HostilePlayer("hp_no_proceed").string(), "it does not export \"Proceed2\""},
      {"cmd:/no/such/interpreter player.py", "no such program: '/no/such/interpreter'"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Player);
    const std::filesystem::path Db = Scratch / "t.sqlite";
    const TChildResult Run =
        Tournament({"--db", Db, "--quiet", SamplePlayer("rusher"), Case.Player});
    EXPECT_EQ(Run.ExitStatus, 2);
    EXPECT_NE(Run.Err.find("the player '" + Case.Player + "' cannot serve: "), std::string::npos)
        << Run.Err;
    EXPECT_NE(Run.Err.find(Case.Reason), std::string::npos) << Run.Err;
    EXPECT_EQ(Run.Err.find("--help"), std::string::npos)
        << "the problem, not the hint: " << Run.Err;
    // All cases share one database, so a match stored by an earlier case would show here as well.
    EXPECT_TRUE(TTournamentDb(Db, TTournamentDb::TMode::Read).Matches().empty());
  }
}

// A report named without a folder goes to the current folder, with links to the replays' pages
// from there.
TEST(ArenaTournament, AReportNamedWithoutAFolderIsWrittenInTheCurrentOne) {
  TScratchFolder Scratch;
  ASSERT_EQ(
      Tournament(With({"--db", Scratch / "t.sqlite", "--quiet", "--replays", Scratch / "replays"},
                      {SamplePlayer("idle"), SamplePlayer("rusher")}))
          .ExitStatus,
      0);
  // A shell is needed to change the folder first; the database and the report are then named
  // without one.
  const TChildResult Report =
      RunChild({"/bin/bash", "-c",
                "cd '" + Scratch.Path().string() + "' && '" + TournamentProgram() +
                    "' standings --db t.sqlite --report report.html"});
  EXPECT_EQ(Report.ExitStatus, 0) << Report.Err;
  const std::string Html = ReadFile(Scratch / "report.html");
  EXPECT_NE(Html.find("<table"), std::string::npos) << Html;
#ifdef ARENA_WEB_PAGE_BUILT
  // The links are relative to the report, which lies beside the replays folder. They are expected
  // only in a build that has the replay page.
  EXPECT_NE(Html.find("href=\"replays/"), std::string::npos) << "the replays link from there";
#endif
}

TEST(ArenaTournament, ProgressOnATerminalAndInAPipe) {
  TScratchFolder Scratch;
  const TChildResult Piped =
      Tournament(With(With({"--db", Scratch / "a.sqlite"}, AmpleBudgets), Samples()));
  // A pipe gets whole lines. The leader's 4 points are two wins over each of the two other
  // samples.
  EXPECT_NE(Piped.Err.find("6/6 matches, "), std::string::npos) << Piped.Err;
  EXPECT_NE(Piped.Err.find("leader tactician (4)"), std::string::npos) << Piped.Err;
  EXPECT_EQ(Piped.Err.find('\r'), std::string::npos) << "plain lines when no terminal";
  // script gives the program a terminal for its standard error.
  std::string Command =
      "'" + TournamentProgram() + "' --db '" + (Scratch / "b.sqlite").string() + "'";
  // Each word is put in single quotes, because the command passes through a shell as one string.
  for (const std::string& Player : With(AmpleBudgets, Samples()))
    Command += " '" + Player + "'";
  // The program's standard output goes to /dev/null, so what the terminal shows, and script passes
  // on in Live.Out, is its standard error. The option -e hands on the program's exit status, and
  // the last argument throws away script's own record.
  const TChildResult Live =
      RunChild({"/usr/bin/script", "-qec", Command + " >/dev/null", "/dev/null"});
  EXPECT_EQ(Live.ExitStatus, 0) << Live.Err;
  // A carriage return and the escape sequence that clears the line: each progress report
  // overwrites the one before it.
  EXPECT_NE(Live.Out.find("\r\x1b[K6/6 matches, "), std::string::npos) << Live.Out;
}

// A missing file gives a text of its own, so that it differs from an empty one in a comparison.
std::string Bytes(const std::filesystem::path& File) {
  return std::filesystem::exists(File) ? ReadFile(File) : "(none)";
}

TEST(ArenaTournament, BadInputSaysWhatIsWrongAndLosesNothing) {
  TScratchFolder Scratch;
  const std::string Db = Scratch / "t.sqlite";
  // Some matches are stored first, so that there is something a bad command could lose.
  ASSERT_EQ(Tournament(With({"--db", Db, "--quiet"}, Samples())).ExitStatus, 0);
  const auto Stored = StoredMatches(Db);
  WriteFile(Scratch / "garbage.sqlite", "these are no tables\n");
  WriteFile(Scratch / "bad-armies.txt", "4,1,2\n");
  const std::string Idle = SamplePlayer("idle"), Rusher = SamplePlayer("rusher");
  // Each case is a whole command line, the status it must end with and a part of what it must say.
  // They cover players, databases, armies, options and result folders.
  const struct {
    std::vector<std::string> Arguments;
    int Status;
    const char* Says;
  } Cases[] = {
      {{"--db", Db, Idle, "/no/such/player.dll"}, 2, "no such player file: '/no/such/player.dll'"},
      {{"--db", Scratch / "garbage.sqlite", Idle, Rusher}, 2, "garbage.sqlite"},
      {{"standings", "--db", Scratch / "garbage.sqlite"}, 2, "not a database"},
      {{"import", "--db", Scratch / "garbage.sqlite", Scratch.Path()}, 2, "not a database"},
      {{"standings", "--db", Scratch / "none.sqlite"}, 2, "no such database"},
      {{"--db", Db, "--armies", Scratch / "bad-armies.txt", Idle, Rusher}, 2, "bad-armies.txt:1"},
      {{"--db", Db, "--armies", Scratch / "none.txt", Idle, Rusher},
       2,
       "cannot read the army file"},
      {{"--db", Db, Idle}, 2, "at least two players"},
      {{"--db", Db, Idle, Idle}, 2, "two different players"},
      {{"--db", Db, "-j", "0", Idle, Rusher}, 2, "-j wants"},
      {{"--frobnicate"}, 2, "unknown option: '--frobnicate'"},
      {{"import", "--db", Db, Scratch / "no-folder"}, 2, "cannot read the results folder"},
  };
  for (const auto& Case : Cases) {
    // Taken anew before each case, so that a change is blamed on the command that made it.
    const std::string Garbage = Bytes(Scratch / "garbage.sqlite");
    const TChildResult Run = Tournament(Case.Arguments);
    EXPECT_EQ(Run.ExitStatus, Case.Status) << Case.Says << ": " << Run.Err;
    EXPECT_NE(Run.Err.find(Case.Says), std::string::npos) << Run.Err;
    // The complaint belongs on standard error; a program reading the output must not get it as a
    // result.
    EXPECT_EQ(Run.Out, "") << Case.Says;
    EXPECT_EQ(Bytes(Scratch / "garbage.sqlite"), Garbage)
        << "a file that is no database is left as it was";
    // Asking for the standings of a database that does not exist must not create it.
    EXPECT_FALSE(std::filesystem::exists(Scratch / "none.sqlite"));
    EXPECT_EQ(StoredMatches(Db), Stored) << Case.Says;
  }
}

// Another writer holds the database: the standings are read at once, and a run that writes waits
// for the lock as long as SQLite's wait, then says so without having stored anything.
TEST(ArenaTournament, ALockedDatabaseIsReadAtOnceAndRefusedToAWriter) {
  TScratchFolder Scratch;
  const std::string Db = Scratch / "t.sqlite";
  std::filesystem::create_directories(Scratch / "results");
  // Importing from an empty folder leaves a valid database without any matches, which is all this
  // test needs.
  ASSERT_EQ(Tournament({"import", "--db", Db, "--quiet", Scratch / "results"}).ExitStatus, 0);
  sqlite3* Holder = nullptr;
  ASSERT_EQ(sqlite3_open(Db.c_str(), &Holder), SQLITE_OK);
  // BEGIN IMMEDIATE takes SQLite's write lock at once, without writing anything; others can still
  // read, but no second writer can start.
  ASSERT_EQ(sqlite3_exec(Holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  const TChildResult Standings = Tournament({"standings", "--db", Db, "--json"});
  EXPECT_EQ(Standings.ExitStatus, 0) << Standings.Err;
  // The folder is still empty, so the refusal comes from the lock alone and not from any result.
  const TChildResult Import = Tournament({"import", "--db", Db, Scratch / "results"});
  EXPECT_EQ(Import.ExitStatus, 2) << Import.Err;
  EXPECT_NE(Import.Err.find("the database '" + Db + "': database is locked"), std::string::npos)
      << Import.Err;
  EXPECT_EQ(Import.Out, "");
  // Closing the connection rolls back the open transaction and gives up the lock.
  sqlite3_close(Holder);
}

TEST(ArenaTournament, AnImportPassesOverGarbageAndKeepsTheRest) {
  TScratchFolder Scratch;
  const std::string Db = Scratch / "t.sqlite";
  ASSERT_EQ(Tournament(With({"--db", Db, "--quiet"}, Samples())).ExitStatus, 0);
  const auto Before = StoredMatches(Db);
  WriteFile(Scratch / "armies.txt", "1,0,0 1,0,0\n");
  // This plan is made for its key file: jobs.txt.key lies beside the job list afterwards, and the
  // match below is run with it.
  ASSERT_EQ(Tournament({"plan", "--db", Db, "--out", Scratch / "jobs.txt", "--armies",
                        Scratch / "armies.txt", SamplePlayer("rusher"), SamplePlayer("idle")})
                .ExitStatus,
            0);
  const std::filesystem::path Results = Scratch / "results";
  // Plays a single match outside any tournament and writes its result to a file, as a line of a
  // plan would. Its armies, players and sides agree with the plan made above.
  const TChildResult Job = Tournament({"match", "--result", Results / "good.json", "--key-file",
                                       Scratch / "jobs.txt.key", "--team1", "1,0,0", "--team2",
                                       "1,0,0", SamplePlayer("rusher"), SamplePlayer("idle")});
  ASSERT_EQ(Job.ExitStatus, 0) << Job.Err;
  // Three kinds of rubbish: JSON cut short, whole JSON that describes no match, and a file that is
  // not named .json. The third is passed over without a word, so the import counts 2 files
  // refused, not 3.
  WriteFile(Results / "broken.json", "{\"team1\": ");
  WriteFile(Results / "other.json", "{\"team1\": 3}");
  WriteFile(Results / "notes.txt", "not a result at all");
  const TChildResult Import = Tournament({"import", "--db", Db, Results});
  // Status 1 says that some files were refused although the rest was stored; a command that could
  // not be carried out at all ends with 2.
  EXPECT_EQ(Import.ExitStatus, 1);
  EXPECT_NE(Import.Err.find("broken.json' is no JSON"), std::string::npos) << Import.Err;
  EXPECT_NE(Import.Err.find("other.json': no player \"team1\""), std::string::npos) << Import.Err;
  EXPECT_NE(Import.Err.find("1 results stored, 0 already there, 2 files refused"),
            std::string::npos)
      << Import.Err;
  const auto After = StoredMatches(Db);
  // Exactly the one good result is new, and the loop below makes sure that none of the earlier
  // ones was replaced to make room for it.
  EXPECT_EQ(After.size(), Before.size() + 1);
  for (const std::string& Line : Before)
    EXPECT_NE(std::find(After.begin(), After.end(), Line), After.end()) << "kept: " << Line;
}

TEST(ArenaTournament, HelpAndVersion) {
  const TChildResult Help = Tournament({"--help"});
  EXPECT_EQ(Help.ExitStatus, 0);
  // Looks for the words alone, so the help may be reworded freely as long as each option and
  // command is still named.
  for (const char* Word :
       {"--db", "--gauntlet", "--armies", "symmetric", "--maps", "-j N", "--replays",
        "--turn-budget", "--setup-budget", "--memory-limit", "--quiet", "--json", "--report",
        "plan --out", "import", "standings", "Exit status"})
    EXPECT_NE(Help.Out.find(Word), std::string::npos) << Word;
  const TChildResult Version = Tournament({"--version"});
  EXPECT_EQ(Version.ExitStatus, 0);
  // The version is joined to the text by the compiler, so ARENA_VERSION has to be a string
  // literal.
  EXPECT_EQ(Version.Out, "arena-tournament " ARENA_VERSION "\n");
}

}  // namespace
