// Replay files with numbers no match can hold: the reader stops at the damaged line with a
// warning that names it, and the replay up to there is drawn.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "tests/tournament/uTournamentFixture.h"

namespace {

struct TReplayCase {
  const char* Name;
  const char* Type;  // the first record of this type is damaged
  const char* Field;
  // Parsed before it is put in, so it can be a number or a whole cell.
  const char* Value;  // JSON
  // The beginning of the reason that the warning gives in parentheses.
  const char* Warning;
};

// The values are the ends of the 32-bit integer range: they can be read without an error, so only
// a check of their meaning stops them before later arithmetic overflows.
const TReplayCase ReplayCases[] = {
    {"HugeHealth", "atAdd", "health", "2147483647", "a health no unit of its kind can have"},
    {"DeepHealth", "atTakeDamage", "health", "-2147483648",
     "a health no unit of its kind can have"},
    {"FarMove", "atMove", "end", "[2147483647, 0]", "a cell far off the field"},
    {"FarArrival", "atAdd", "begin", "[0, -2147483648]", "a cell far off the field"},
};

class DamagedReplays : public testing::TestWithParam<TReplayCase> {};

TEST_P(DamagedReplays, EndAtTheDamagedLineWithAWarning) {
  const TReplayCase& Case = GetParam();
  TScratchFolder Scratch;
  // A real match supplies the replay, so everything but the one changed field is what arena-run
  // writes.
  const TChildResult Played = RunChild({ARENA_RUN, "--log", Scratch / "match.jsonl",
                                        SamplePlayer("tactician"), SamplePlayer("rusher")});
  ASSERT_EQ(Played.ExitStatus, 0) << Played.Err;
  std::istringstream Lines(ReadFile(Scratch / "match.jsonl"));
  std::string Damaged;
  // DamagedLine is 0 until a record has been changed, so it also tells whether that is still to be
  // done. Lines count from 1, as in the warning.
  int Number = 0, DamagedLine = 0;
  for (std::string Line; std::getline(Lines, Line);) {
    ++Number;
    // The ordered type keeps the fields in the order in which they were written.
    auto Record = nlohmann::ordered_json::parse(Line);
    if (!DamagedLine && Record.value("type", "") == Case.Type) {
      Record[Case.Field] = nlohmann::ordered_json::parse(Case.Value);
      DamagedLine = Number;
    }
    Damaged += Record.dump() + "\n";
  }
  // Without a matching record the replay would be whole and the checks below would say nothing
  // about damage.
  ASSERT_GT(DamagedLine, 0) << "the match has a record of type " << Case.Type;
  WriteFile(Scratch / "damaged.jsonl", Damaged);
  const TChildResult Shown = RunChild(
      {ARENA_REPLAY, "--still", "0", "--export", Scratch / "still.png", Scratch / "damaged.jsonl"});
  // A damaged line is only a warning: the picture is still exported and the status is 0.
  EXPECT_EQ(Shown.ExitStatus, 0) << Shown.Err;
  EXPECT_NE(Shown.Err.find(":" + std::to_string(DamagedLine) + ": damaged line (" + Case.Warning),
            std::string::npos)
      << Shown.Err;
}

INSTANTIATE_TEST_SUITE_P(EachNumber, DamagedReplays, testing::ValuesIn(ReplayCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
