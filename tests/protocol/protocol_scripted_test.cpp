// The same random script played by a C++ library and by a Python program through the protocol:
// in every pairing the matches, their logs and every answer the players get are the same.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/protocol/uProtocolPlayers.h"
#include "tests/support/uAmpleBudgets.h"

namespace {

struct TScripted {
  std::string Report;
  std::string Log;
  std::string Transcripts[2];  // what each team's player asked and was answered
};

TScripted Play(uint32_t Seed, const std::string& Team1, const std::string& Team2) {
  TScratchFolder Scratch;
  const auto Log = Scratch.Path() / "log.jsonl";
  const auto Transcript = Scratch.Path() / "script";
  // Small armies of a size that the seed picks, so that the scripts meet and fight.
  const std::string Army = std::to_string(1 + Seed % 3) + "," + std::to_string(Seed % 2) + "," +
                           std::to_string((Seed / 2) % 2);
  UsePythonKit();
  setenv("ARENA_SCRIPT_SEED", std::to_string(Seed).c_str(), 1);
  setenv("ARENA_SCRIPT_LOG", Transcript.c_str(), 1);
  // The sandbox hides the scratch folder from the players: their transcripts come on their output.
  std::vector<std::string> Arguments = AmpleBudgets;
  Arguments.insert(Arguments.end(), {"--team1", Army, "--team2", Army, "--log", Log.string(),
                                     "--player-output", Scratch.Path().string(), Team1, Team2});
  const TProgramRun Run = RunArena(Arguments);
  EXPECT_EQ(Run.Status, 0) << Run.Err;
  return {WithoutPlayers(Run.Out),
          WithoutPlayerNames(ReadWhole(Log)),
          {ReadWhole(Scratch.Path() / "team-1.log"), ReadWhole(Scratch.Path() / "team-2.log")}};
}

class ScriptedTwins : public testing::TestWithParam<uint32_t> {};

TEST_P(ScriptedTwins, GetTheSameAnswersAsALibraryAndThroughTheProtocol) {
  const uint32_t Seed = GetParam();
  const std::string Library = TestLibrary("tp_script_twin").string();
  const std::string Python = PythonPlayer(TestScript("scripted.py"));
  const TScripted Expected = Play(Seed, Library, Library);
  EXPECT_NE(Expected.Transcripts[0].find("Proceed2 round 1"), std::string::npos);
  EXPECT_NE(Expected.Transcripts[1].find("Finalize"), std::string::npos) << Expected.Report;
  const struct {
    const char* Name;
    std::string Team1, Team2;
  } Pairings[] = {{"both in Python", Python, Python},
                  {"Python against the library", Python, Library},
                  {"the library against Python", Library, Python}};
  for (const auto& Pairing : Pairings) {
    SCOPED_TRACE(Pairing.Name);
    const TScripted Got = Play(Seed, Pairing.Team1, Pairing.Team2);
    EXPECT_EQ(Got.Report, Expected.Report);
    EXPECT_TRUE(Got.Log == Expected.Log) << "the action logs differ";
    EXPECT_EQ(Got.Transcripts[0], Expected.Transcripts[0]);
    EXPECT_EQ(Got.Transcripts[1], Expected.Transcripts[1]);
  }
}

INSTANTIATE_TEST_SUITE_P(RandomScripts, ScriptedTwins, testing::Range(1u, 9u));

}  // namespace
