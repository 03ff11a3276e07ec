// arena-run's trace of a whole match, for a library player and a protocol player alike: every
// call of both teams with where the match stood and the unit called, and --trace-refused keeping
// the refused commands alone.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "tests/protocol/uProtocolPlayers.h"

namespace {

// Plays one whole match in a scratch folder of its own and returns the trace it wrote, one JSON
// value per line in file order. The tactician is given first and Rusher second.
std::vector<nlohmann::json> TraceOf(const std::string& Rusher, bool RefusedOnly) {
  TScratchFolder Scratch;
  const auto Trace = Scratch.Path() / "trace.jsonl";
  std::vector<std::string> Words = {"--team1", "3,1,1",   "--team2",
                                    "3,1,1",   "--trace", Trace.string()};
  if (RefusedOnly) Words.push_back("--trace-refused");
  Words.insert(Words.end(), {SamplePlayer("tactician").string(), Rusher});
  // Must come before RunArena: the environment is set in this process, and a Python player started
  // by the run finds the kit through it.
  UsePythonKit();
  const TProgramRun Run = RunArena(Words);
  EXPECT_EQ(Run.Status, 0) << Run.Err;
  std::vector<nlohmann::json> Lines;
  std::istringstream Written(ReadWhole(Trace));
  for (std::string Line; std::getline(Written, Line);)
    Lines.push_back(nlohmann::json::parse(Line));
  return Lines;
}

TEST(Trace, ALibraryAndAProtocolPlayerAreTracedAlikeAndFilteredToTheirRefusals) {
  const std::set<std::string> Entries = {"Initialize", "PlaceUnits", "Proceed2", "Finalize"};
  for (const std::string& Rusher :
       {SamplePlayer("rusher").string(), PythonPlayer(PythonRusher())}) {
    SCOPED_TRACE(Rusher);
    const std::vector<nlohmann::json> Every = TraceOf(Rusher, false);
    std::vector<nlohmann::json> Refused;
    std::set<int> Teams;
    // The round of the line before. It starts at 0, so lines before round 1 pass, but Proceed2
    // must have a round of 1 or more.
    int Round = 0;
    for (const nlohmann::json& Line : Every) {
      ASSERT_TRUE(Entries.count(Line.at("entry"))) << Line;
      Teams.insert(int(Line.at("team")));
      EXPECT_GE(int(Line.at("round")), Round) << "rounds only go forward: " << Line;
      Round = Line.at("round");
      if (Line.at("entry") == "Proceed2") {
        EXPECT_GE(Round, 1) << Line;
      }
      if (Line.contains("unit")) {
        EXPECT_TRUE(Line.contains("kind") && Line.at("cell").size() == 2) << Line;
        EXPECT_NE(Line.at("call").get<std::string>().find(Line.at("kind").get<std::string>()),
                  std::string::npos)
            << "the kind beside the handle: " << Line;
      }
      // A line counts as refused when it has a "reason"; file order is kept for the comparison
      // below.
      if (Line.contains("reason")) Refused.push_back(Line);
    }
    EXPECT_EQ(Teams, (std::set<int>{1, 2})) << "both players' calls";
    // Round now holds the last line's round, so the match went beyond its first.
    EXPECT_GT(Round, 1);
    // Plays the match a second time, so this holds only if both runs go alike: the filtered trace
    // must equal the collected lines in number, order and every field.
    EXPECT_EQ(TraceOf(Rusher, true), Refused) << "the same match, its refused commands alone";
  }
}

}  // namespace
