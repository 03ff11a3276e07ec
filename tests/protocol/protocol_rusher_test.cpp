// The Python rusher, a protocol player, against the C++ rusher, a library: against tactician,
// on both sides, for every army of the symmetric set, the two play the same match to the record.
#include <gtest/gtest.h>

#include <tuple>

#include "tests/protocol/uProtocolPlayers.h"
#include "tournament/uArmies.h"

namespace {

// The armies of the symmetric set, one a side.
std::vector<std::string> SymmetricArmies() {
  std::vector<std::string> Armies;
  for (const TArmyPair& Pair : ::SymmetricArmies())
    Armies.push_back(Pair.Team1.Text());
  return Armies;
}

struct TMatch {
  std::string Report;
  std::string Log;
};

TMatch Play(const std::string& Army, const std::string& Team1, const std::string& Team2) {
  TScratchFolder Scratch;
  const auto Log = Scratch.Path() / "log.jsonl";
  UsePythonKit();
  const TProgramRun Run =
      RunArena({"--team1", Army, "--team2", Army, "--log", Log.string(), Team1, Team2});
  EXPECT_EQ(Run.Status, 0) << Run.Err;
  return {WithoutPlayers(Run.Out), WithoutPlayerNames(ReadWhole(Log))};
}

class RusherInPython : public testing::TestWithParam<std::string> {};

TEST_P(RusherInPython, PlaysTheSameMatchAsTheLibraryOnEitherSide) {
  const std::string& Army = GetParam();
  const std::string Tactician = SamplePlayer("tactician").string(),
                    Library = SamplePlayer("rusher").string();
  const std::string Python = PythonPlayer(PythonRusher());
  for (const bool RusherFirst : {false, true}) {
    SCOPED_TRACE(RusherFirst ? "rusher is team 1" : "rusher is team 2");
    const TMatch Expected =
        RusherFirst ? Play(Army, Library, Tactician) : Play(Army, Tactician, Library);
    const TMatch Got = RusherFirst ? Play(Army, Python, Tactician) : Play(Army, Tactician, Python);
    EXPECT_EQ(Got.Report, Expected.Report);
    EXPECT_FALSE(Expected.Log.empty());
    EXPECT_TRUE(Got.Log == Expected.Log) << "the action logs differ";
  }
}

INSTANTIATE_TEST_SUITE_P(SymmetricSet, RusherInPython, testing::ValuesIn(SymmetricArmies()),
                         [](const auto& Info) {
                           std::string Name = "army_" + Info.param;
                           std::replace(Name.begin(), Name.end(), ',', '_');
                           return Name;
                         });

// The form the kit's documents give, "cmd:/usr/bin/python3 ...", where /usr/bin/python3 is the
// system's link to the versioned interpreter.
TEST(RusherInPython, StartsThroughTheSystemInterpretersLink) {
  const std::filesystem::path System = "/usr/bin/python3";
  if (!std::filesystem::is_symlink(System)) GTEST_SKIP() << "no link " << System;
  const std::string Python = "cmd:" + System.string() + " " + PythonRusher().string();
  const TMatch Got = Play("3,1,1", Python, SamplePlayer("tactician").string());
  EXPECT_EQ(Got.Report.find("\"fault\""), std::string::npos) << Got.Report;
}

}  // namespace
