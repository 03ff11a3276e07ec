// Random scripted matches played twice, with the players in processes of their own and with
// --in-process: the same JSON, the same log, and the same answer to every call the players made;
// only the sandbox's level that both record differs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>

#include "tests/player_process/uRunArena.h"

namespace {

std::string WithoutSandboxLevel(const std::string& Text) {
  return std::regex_replace(Text, std::regex(R"(,"sandbox":"[a-z]+")"), "");
}

// A library in arena-run's own process writes to arena-run's streams and has no notes; through
// the helper, what the scripted player writes becomes its notes. The logs agree but for those.
std::string WithoutNotes(const std::string& Text) {
  return std::regex_replace(Text, std::regex(R"(\{"type":"note",[^\n]*\n)"), "");
}

struct TPlayed {
  TProgramRun Run;
  std::string Log;
  std::string Team1, Team2;
};

TPlayed Play(uint32_t Seed, const std::string& Armies, bool InProcess) {
  TScratchFolder Folder;
  setenv("ARENA_SCRIPT_SEED", std::to_string(Seed).c_str(), 1);
  setenv("ARENA_SCRIPT_DIR", Folder.Path().c_str(), 1);
  const auto Log = Folder.Path() / "log.jsonl";
  // Two files, so that in process each team has a library, and globals, of its own.
  const auto First = Folder.Path() / "first.dll", Second = Folder.Path() / "second.dll";
  std::filesystem::copy_file(HostilePlayer("tp_scripted"), First);
  std::filesystem::copy_file(HostilePlayer("tp_scripted"), Second);
  std::vector<std::string> Words = {"--team1", Armies,       "--team2",      Armies,
                                    "--log",   Log.string(), First.string(), Second.string()};
  // In its sandbox a player cannot reach the folder: what it writes there comes on its output.
  const char* Transcripts = InProcess ? ".txt" : ".log";
  if (InProcess)
    Words.insert(Words.begin(), "--in-process");
  else
    Words.insert(Words.begin(), {"--player-output", Folder.Path().string()});
  TProgramRun Run = RunArena(Words);
  TPlayed Played{Run, WithoutNotes(WithoutSandboxLevel(ReadWhole(Log))),
                 ReadWhole(Folder.Path() / ("team-1" + std::string(Transcripts))),
                 ReadWhole(Folder.Path() / ("team-2" + std::string(Transcripts)))};
  Played.Run.Out = WithoutSandboxLevel(Run.Out);
  unsetenv("ARENA_SCRIPT_SEED");
  unsetenv("ARENA_SCRIPT_DIR");
  return Played;
}

TEST(Differential, ScriptedMatchesPlayAlikeInProcessAndThroughTheHelper) {
  const std::string Armies[] = {"3,1,2", "2,2,0", "1,0,2", "2,1,1"};
  for (uint32_t Seed = 1; Seed <= std::size(Armies); ++Seed) {
    const std::string& Army = Armies[Seed - 1];
    SCOPED_TRACE("seed " + std::to_string(Seed) + ", armies " + Army);
    const TPlayed Here = Play(Seed, Army, true), There = Play(Seed, Army, false);
    ASSERT_EQ(Here.Run.Status, 0) << Here.Run.Err;
    ASSERT_EQ(There.Run.Status, 0) << There.Run.Err;
    EXPECT_EQ(There.Run.Out, Here.Run.Out);
    EXPECT_EQ(There.Log, Here.Log);
    EXPECT_FALSE(Here.Team1.empty()) << "the scripted player wrote what it was answered";
    EXPECT_EQ(There.Team1, Here.Team1);
    EXPECT_EQ(There.Team2, Here.Team2);
  }
}

}  // namespace
