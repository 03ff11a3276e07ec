// Hostile players, each built in the test tree, each played through arena-run in a process of its
// own: the host survives, the right team forfeits for the right reason, the JSON on standard
// output is the host's own and the log ends at the fault. A fault in "Finalize" after the last
// round leaves the result as it was, with the fault beside it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "base/uSanitizers.h"
#include "tests/player_process/uRunArena.h"
#include "tests/support/uAmpleBudgets.h"

namespace {

struct THostileCase {
  const char* Player;
  int Team;           // the team the hostile player commands; the other is idle
  const char* Entry;  // the fault's entry point; null: no fault
  int Round;
  const char* Reason;
  bool Forfeit = true;
  // Under the sanitizers there is no address-space limit, so only the host's survival counts.
  bool ExactUnderSanitizers = true;
};

const THostileCase HostileCases[] = {
    {"hp_segv_static", 1, "load", 0, "killed by signal SIGSEGV"},
    {"hp_segv_initialize", 2, "Initialize", 0, "killed by signal SIGSEGV"},
    {"hp_segv_place", 1, "PlaceUnits", 0, "killed by signal SIGSEGV"},
    {"hp_segv_proceed", 2, "Proceed2", 1, "killed by signal SIGSEGV"},
    {"hp_segv_finalize", 1, "Finalize", 1, "killed by signal SIGSEGV", false},
    {"hp_abort", 1, "Proceed2", 1, "killed by signal SIGABRT"},
    {"hp_exit0", 2, "Proceed2", 1, "exited with status 0"},
    {"hp_exit7", 1, "Proceed2", 1, "exited with status 7"},
    {"hp_throw", 2, "Proceed2", 1, "threw std::runtime_error: hostile"},
    {"hp_throw_finalize", 1, "Finalize", 1, "threw std::runtime_error: hostile", false},
    {"hp_stack", 1, "Proceed2", 1, "killed by signal SIGSEGV"},
    {"hp_loop", 2, "Proceed2", 1, "used more than 1000 ms of processor time in Proceed2"},
    // It sleeps for ever: no processor time, stopped by the wall ceiling of at least 10 s.
    {"hp_sleep", 1, "PlaceUnits", 0, "did not answer for 10000 ms"},
    {"hp_alloc", 2, "Proceed2", 1, "used more than 1024 MiB", true, false},
    {"hp_forge", 1, "Proceed2", 1, "exited with status 0"},
    {"hp_socket", 2, "Initialize", 0,
     "threw std::runtime_error: socket: Operation not permitted (the sandbox refused socket)"},
    {"hp_fork", 1, "Proceed2", 1,
     "threw std::runtime_error: fork: Operation not permitted (tried to start a process, which the "
     "sandbox forbids; name the interpreter itself, e.g. /usr/bin/python3)"},
};

// The action-log records of a replay file, and its result line.
struct TReplay {
  std::vector<nlohmann::json> Records;
  nlohmann::json Result;
};

TReplay ReadReplay(const std::string& Text) {
  TReplay Replay;
  std::istringstream Lines(Text);
  for (std::string Line; std::getline(Lines, Line);) {
    nlohmann::json Entry = nlohmann::json::parse(Line);
    const std::string Type = Entry.value("type", "");
    if (Type == "result") {
      Entry.erase("type");
      Replay.Result = std::move(Entry);
    } else if (Type.starts_with("at"))
      Replay.Records.push_back(std::move(Entry));
  }
  return Replay;
}

// The hostile player against idle; with Finalize faults the idle side has no army, so that the
// match ends after one round. The budgets count processor time, which only a player that spins
// for ever runs out of; a setup budget of 1 s has the shortest wall ceiling, 10 s, for the one that
// sleeps for ever.
std::vector<std::string> Arguments(const THostileCase& Case, const std::filesystem::path& Log) {
  const std::string Hostile = HostilePlayer(Case.Player), Idle = SamplePlayer("idle");
  std::vector<std::string> Words = {"--setup-budget", "1000", "--log", Log.string()};
  if (!Case.Forfeit) Words.insert(Words.end(), {"--team2", "0,0,0"});
  Words.push_back(Case.Team == 1 ? Hostile : Idle);
  Words.push_back(Case.Team == 1 ? Idle : Hostile);
  return Words;
}

TEST(HostilePlayers, TheHostSurvivesAndTheFaultyTeamForfeits) {
  for (const THostileCase& Case : HostileCases) {
    SCOPED_TRACE(Case.Player);
    TScratchFolder Scratch;
    const auto Log = Scratch.Path() / "log.jsonl";
    const TProgramRun Run = RunArena(Arguments(Case, Log));
    ASSERT_EQ(Run.Status, 0) << Run.Err;
    ASSERT_EQ(std::count(Run.Out.begin(), Run.Out.end(), '\n'), 1) << "one JSON line: " << Run.Out;
    const auto Report = nlohmann::json::parse(Run.Out);
    if (Sanitized && !Case.ExactUnderSanitizers) continue;
    ASSERT_TRUE(Report.contains("fault")) << Run.Out;
    EXPECT_EQ(Report["fault"], nlohmann::json({{"team", Case.Team},
                                               {"player", std::string(Case.Player) + ".dll"},
                                               {"entry", Case.Entry},
                                               {"round", Case.Round},
                                               {"reason", Case.Reason}}));
    const TReplay Replay = ReadReplay(ReadWhole(Log));
    const std::vector<nlohmann::json>& Records = Replay.Records;
    EXPECT_EQ(Report["records"], Records.size()) << "the log keeps every record up to the fault";
    EXPECT_EQ(Replay.Result, Report) << "the log ends with the same result";
    if (Case.Forfeit) {
      EXPECT_EQ(Report["outcome"], "forfeit");
      EXPECT_EQ(Report["winner"], 3 - Case.Team);
      EXPECT_EQ(Report["rounds"], Case.Round);
      EXPECT_TRUE(Report["caption"].is_null());
      for (const auto& Record : Records)
        EXPECT_EQ(Record["type"], "atAdd") << "nothing but placement happened before the fault";
    } else {
      EXPECT_EQ(Report["outcome"], "finished") << "the result of the match stands";
      EXPECT_EQ(Report["winner"], 1);
      EXPECT_EQ(Report["caption"], "1 ходов");
    }
  }
}

// Under the default budgets: the turn budget counts processor time, so burning more of it than
// the budget forfeits, while sleeping longer than the budget once, using none, does not.
TEST(HostilePlayers, TheTurnBudgetCountsProcessorTimeNotSleep) {
  struct TBudgetCase {
    const char* Player;
    const char* Outcome;
    const char* Reason;  // null: no fault
  };
  const TBudgetCase Cases[] = {
      {"hp_burn", "forfeit", "used more than 1000 ms of processor time in Proceed2"},
      {"hp_nap", "round_limit", nullptr},
  };
  for (const TBudgetCase& Case : Cases) {
    SCOPED_TRACE(Case.Player);
    const TProgramRun Run = RunArena({HostilePlayer(Case.Player), SamplePlayer("idle")});
    ASSERT_EQ(Run.Status, 0) << Run.Err;
    const auto Report = nlohmann::json::parse(Run.Out);
    EXPECT_EQ(Report["outcome"], Case.Outcome) << Run.Out;
    if (Case.Reason)
      EXPECT_EQ(Report["fault"]["reason"], Case.Reason) << Run.Out;
    else
      EXPECT_FALSE(Report.contains("fault")) << Run.Out;
  }
}

TEST(HostilePlayers, ForgedOutputNeverReachesStandardOutput) {
  const TProgramRun Run = RunArena({HostilePlayer("hp_forge"), SamplePlayer("idle")});
  ASSERT_EQ(Run.Status, 0) << Run.Err;
  EXPECT_EQ(nlohmann::json::parse(Run.Out)["winner"], 2);
  EXPECT_NE(Run.Err.find("[team 1] {\"rounds\":1,\"outcome\":\"finished\",\"winner\":1}\n"),
            std::string::npos)
      << Run.Err;
}

// Players that misbehave without ending their process: extra Release calls on the field and on
// a unit, and a thread that keeps calling after its turn. The match is played out as it would be
// without them. The calling thread spends processor time all along, some of it in the player's
// turns: ample budgets keep that from deciding the match on a slow machine.
TEST(HostilePlayers, ExtraReleasesAndLateCallsChangeNothing) {
  const auto Play = [](const std::filesystem::path& Team1) {
    std::vector<std::string> Arguments = AmpleBudgets;
    Arguments.insert(Arguments.end(), {Team1.string(), SamplePlayer("rusher").string()});
    return RunArena(Arguments);
  };
  const TProgramRun Expected = Play(SamplePlayer("idle"));
  ASSERT_EQ(Expected.Status, 0) << Expected.Err;
  for (const char* Player : {"hp_release", "hp_thread"}) {
    const TProgramRun Run = Play(HostilePlayer(Player));
    ASSERT_EQ(Run.Status, 0) << Player << ": " << Run.Err;
    EXPECT_EQ(WithoutPlayers(Run.Out), WithoutPlayers(Expected.Out)) << Player;
  }
}

}  // namespace
