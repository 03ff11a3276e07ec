// Numbers in protocol lines that no type of the boundary holds, and NUL bytes, break the
// protocol: the player's team forfeits with the reason, and arena-run reports the match.
#include <gtest/gtest.h>

#include "tests/hardening/uHardening.h"

namespace {

struct TNumberCase {
  const char* Mode;  // of players/hostile.py
  // The call that the fault is put down to: "load" for the hello, "Proceed2" for a line of a turn.
  const char* Entry;
  // Null where only the beginning of the reason is checked, against the text in the test below.
  const char* Reason;
};

// 1e400 lies beyond the largest double, about 1.8e308, so the JSON parser itself gives up. The
// three cases after it are refused later, when a field is wanted as an integer.
const TNumberCase NumberCases[] = {
    {"huge-x", "Proceed2", "line 1 of turn 1 is not JSON: number overflow parsing '1e400'"},
    {"wrapping-unit", "Proceed2", "line 1 of turn 1 wants \"unit\" as an integer"},
    {"fraction", "Proceed2", "line 1 of turn 1 wants \"x\" as an integer"},
    {"wide-cell", "Proceed2", "line 1 of turn 1 wants \"x\" as an integer"},
    {"nul", "Proceed2", "line 1 of turn 1 holds a NUL byte"},
    {"huge-protocol", "load", nullptr},
    {"huge-release", "load", nullptr},
};

class ProtocolNumbers : public testing::TestWithParam<TNumberCase> {};

TEST_P(ProtocolNumbers, BreakTheProtocolAndTheHostReportsTheForfeit) {
  const TNumberCase& Case = GetParam();
  const TProgramRun Run = RunArena({"--turn-budget", "5000", "--setup-budget", "5000",
                                    SamplePlayer("idle"), HostileProtocolPlayer(Case.Mode)});
  const nlohmann::json Report = PlayedReport(Run);
  EXPECT_EQ(Report.value("outcome", ""), "forfeit") << Run.Out;
  // The hostile player is the second one named and so team 2; its forfeit makes team 1 the winner.
  EXPECT_EQ(Report.value("winner", 0), 1) << Run.Out;
  ASSERT_TRUE(Report.contains("fault")) << Run.Out;
  EXPECT_EQ(Report["fault"].value("entry", ""), Case.Entry) << Run.Out;
  const std::string Reason = Report["fault"].value("reason", "");
  // A string must not be compared with a null pointer, so the cases without a full reason take the
  // other branch.
  if (Case.Reason)
    EXPECT_EQ(Reason, Case.Reason);
  else
    EXPECT_TRUE(Reason.starts_with("line 1 of the hello is not JSON: number overflow")) << Reason;
}

INSTANTIATE_TEST_SUITE_P(EachNumber, ProtocolNumbers, testing::ValuesIn(NumberCases),
                         [](const auto& Info) {
                           // The names gtest builds from parameters may not hold a dash, so
                           // "huge-x" becomes "hugex". Modes that differ only in dashes would
                           // collide. The erase works in place and returns a count, which is why
                           // the name needs a variable.
                           std::string Name = Info.param.Mode;
                           std::erase(Name, '-');
                           return Name;
                         });

}  // namespace
