// The tournament's workers, one arena-run --serve a job slot, run as the real programs with real
// players: the same results as matches played each in an arena-run of its own, a worker killed
// in the middle of a match costs only that match, and a killed tournament leaves none of its
// processes behind.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <signal.h>
#include <sys/wait.h>

#include "tests/support/uAmpleBudgets.h"
#include "tests/support/uEventually.h"
#include "tests/support/uProgramRun.h"
#include "tests/tournament/uTournamentFixture.h"
#include "tournament/uTournamentDb.h"

namespace {

using nlohmann::json;

int ExitStatusOf(pid_t Pid) {
  int Status = 0;
  waitpid(Pid, &Status, 0);
  return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
}

// The stored matches with the sandbox they were played in left out.
std::vector<std::string> ResultsOf(const std::filesystem::path& Db) {
  std::vector<std::string> Lines;
  for (const TStoredMatch& Match : TTournamentDb(Db, TTournamentDb::TMode::Read).Matches()) {
    TMatchRecord Record = Match.Record;
    Record.Sandbox.clear();
    Lines.push_back(RecordToJson(Record).dump());
  }
  std::sort(Lines.begin(), Lines.end());
  return Lines;
}

TEST(TournamentWorkers, PlayTheResultsOfMatchesPlayedInProcess) {
  TScratchFolder Scratch;
  WriteFile(Scratch / "armies.txt", "1,0,0 1,0,0\n0,1,0 0,0,1\n1,1,1 1,1,1\n4,1,2 4,1,2\n");
  const auto Arguments = [&](const std::string& Db) {
    return With(
        With({"--db", Db, "--armies", Scratch / "armies.txt", "--quiet", "-j", "3"}, AmpleBudgets),
        Samples());
  };
  const TChildResult Workers = Tournament(Arguments(Scratch / "workers.sqlite"));
  ASSERT_EQ(Workers.ExitStatus, 0) << Workers.Err;
  const TChildResult InProcess =
      Tournament(With(Arguments(Scratch / "in-process.sqlite"), {"--in-process"}));
  ASSERT_EQ(InProcess.ExitStatus, 0) << InProcess.Err;
  EXPECT_EQ(ResultsOf(Scratch / "workers.sqlite"), ResultsOf(Scratch / "in-process.sqlite"));
  EXPECT_EQ(StandingsText(Scratch / "workers.sqlite"),
            StandingsText(Scratch / "in-process.sqlite"));
  for (const TStoredMatch& Match :
       TTournamentDb(Scratch / "workers.sqlite", TTournamentDb::TMode::Read).Matches())
    EXPECT_EQ(Match.Record.Sandbox, "full") << "each worker's players play sandboxed";
}

// The napping player sleeps 2.5 s in its first turn, within its budgets: each of its matches
// lasts that long at least, so a worker seen starting its players is killed in the middle of
// the match. Four matches on two workers, after the check of each player; their replays are kept
// in the folder replays beside the database.
std::vector<std::string> NapperGauntlet(const std::filesystem::path& Db,
                                        const std::filesystem::path& Armies) {
  return With(
      With({"--db", Db, "--replays", Db.parent_path() / "replays", "--armies", Armies, "--quiet",
            "-j", "2"},
           AmpleBudgets),
      {"--gauntlet", HostilePlayer("hp_nap"), SamplePlayer("idle"), SamplePlayer("rusher")});
}

std::vector<std::string> FilesIn(const std::filesystem::path& Folder) {
  std::vector<std::string> Names;
  for (const auto& Entry : std::filesystem::directory_iterator(Folder))
    Names.push_back(Entry.path().filename().string());
  return Names;
}

// The results stored so far by a tournament that is running.
size_t StoredCount(const std::filesystem::path& Db) {
  if (!std::filesystem::exists(Db)) return 0;
  try {
    return TTournamentDb(Db, TTournamentDb::TMode::Read).Matches().size();
  } catch (const std::exception&) {
    return 0;  // not made whole yet
  }
}

// A worker in the middle of a match has started its players' processes beside its warm process
// and the four that this keeps ready for the next two matches.
bool PlayingAMatch(pid_t Worker) {
  return ChildrenOf(Worker).size() > 5;
}

TEST(TournamentWorkers, AWorkerKilledInTheMiddleOfAMatchCostsOnlyThatMatch) {
  TScratchFolder Scratch;
  WriteFile(Scratch / "armies.txt", "1,0,0 1,0,0\n");
  const std::string Db = Scratch / "t.sqlite";
  const pid_t Run = StartTournament(NapperGauntlet(Db, Scratch / "armies.txt"));
  ASSERT_GT(Run, 0);
  // Once the first two matches are stored, both workers have just begun the last two.
  ASSERT_TRUE(Eventually([&] { return StoredCount(Db) == 2; }));
  pid_t Killed = -1;
  ASSERT_TRUE(Eventually([&] {
    for (const pid_t Worker : WorkersOf(Run))
      if (PlayingAMatch(Worker)) Killed = Worker;
    return Killed > 0;
  }));
  kill(Killed, SIGKILL);
  EXPECT_EQ(ExitStatusOf(Run), 1) << "one match could not be played";

  const std::vector<TStoredMatch> Matches = TTournamentDb(Db, TTournamentDb::TMode::Read).Matches();
  ASSERT_EQ(Matches.size(), 4u) << "the killed worker's slot played on with a new one";
  int Errors = 0;
  for (const TStoredMatch& Match : Matches) {
    const TMatchRecord& Record = Match.Record;
    if (Record.Outcome == "error") {
      ++Errors;
      EXPECT_TRUE(Record.Error.starts_with("arena-run died of signal 9")) << Record.Error;
      continue;
    }
    const bool Rusher = Record.Team1.Name == "rusher" || Record.Team2.Name == "rusher";
    EXPECT_EQ(Record.Outcome, Rusher ? "finished" : "round_limit");
    EXPECT_EQ(Record.Winner, !Rusher ? 0 : Record.Team1.Name == "rusher" ? 1 : 2);
    EXPECT_EQ(Record.FaultTeam, 0) << Record.Fault;
  }
  EXPECT_EQ(Errors, 1) << "only the killed worker's match";
  const std::vector<std::string> Replays = FilesIn(Scratch / "replays");
  EXPECT_EQ(Replays.size(), 3u) << "the replay of each match played, nothing of the lost one's";
  for (const std::string& Replay : Replays)
    EXPECT_TRUE(Replay.ends_with(".jsonl")) << "no unfinished replay is left behind: " << Replay;

  const TChildResult Again = Tournament(NapperGauntlet(Db, Scratch / "armies.txt"));
  EXPECT_EQ(Again.ExitStatus, 0) << Again.Err;
  for (const TStoredMatch& Match : TTournamentDb(Db, TTournamentDb::TMode::Read).Matches())
    EXPECT_NE(Match.Record.Outcome, "error") << "the next run played the lost match again";
}

TEST(TournamentWorkers, AKilledTournamentLeavesNoWorkerAndNoPlayerBehind) {
  TScratchFolder Scratch;
  WriteFile(Scratch / "armies.txt", "1,0,0 1,0,0\n");
  const pid_t Run = StartTournament(NapperGauntlet(Scratch / "t.sqlite", Scratch / "armies.txt"));
  ASSERT_GT(Run, 0);
  ASSERT_TRUE(Eventually([&] {
    const std::vector<pid_t> Workers = WorkersOf(Run);
    return Workers.size() == 2 && PlayingAMatch(Workers[0]) && PlayingAMatch(Workers[1]);
  }));
  const std::vector<pid_t> Descendants = DescendantsOf(Run);
  kill(Run, SIGKILL);
  ExitStatusOf(Run);
  for (const pid_t Pid : Descendants)
    EXPECT_TRUE(Eventually([&] { return !Running(Pid); }))
        << "still running after the tournament was killed: " << CommandLineOf(Pid);
}

}  // namespace
