// Protocol players that break the protocol, die or fall silent, each through the real arena-run
// against idle: the host survives, reports its own JSON, and the faulty team forfeits with a
// reason that says what happened.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>

#include "tests/protocol/uProtocolPlayers.h"

namespace {

struct TFaultCase {
  const char* Mode;
  const char* Entry;
  const char* Reason;  // a regular expression for the whole reason
};

const TFaultCase FaultCases[] = {
    {"bad-json", "Proceed2", "line 1 of turn 1 is not JSON: parse error at line 1, column 18: .*"},
    {"not-an-object", "Proceed2", "line 1 of turn 1 is not a JSON object"},
    {"unknown-request", "Proceed2", "line 2 of turn 1 asks for \"Fly\", which is no request"},
    {"after-done", "Proceed2", "wrote a line after turn 1 was done: \\{\"call\":\"Height\"\\}"},
    {"enemy-command", "Proceed2",
     "line 1 of turn [0-9]+ commands unit [0-9]+, which is not its own"},
    {"index-past", "Proceed2", "line 1 of turn 1 asks for item 7 of a list of 7"},
    // Asleep, it uses no processor time: the wall ceiling of at least 10 s stops it.
    {"silent", "Proceed2", "did not answer for 10000 ms"},
    {"exit", "Proceed2", "exited with status 7"},
    {"signal", "Proceed2", "killed by signal SIGSEGV"},
    {"close-output", "Proceed2", "closed its standard output in turn 1"},
    {"fork", "Proceed2",
     "exited with status 3 \\(tried to start a process, which the sandbox forbids; name the "
     "interpreter itself, e.g. /usr/bin/python3\\)"},
    {"socket", "Proceed2", "exited with status 3 \\(the sandbox refused socket\\)"},
    {"bad-hello", "load", "line 1 of the hello wants \"release\" as an integer"},
    {"other-protocol", "load", "line 1 of the hello speaks protocol 2; the arena speaks 1"},
};

class ProtocolFault : public testing::TestWithParam<TFaultCase> {};

TEST_P(ProtocolFault, TheFaultyTeamForfeitsWithAReasonAndTheHostCarriesOn) {
  const TFaultCase& Case = GetParam();
  UsePythonKit();
  const std::string Player = PythonPlayer(TestScript("faulty.py"), Case.Mode);
  const TProgramRun Run = RunArena({SamplePlayer("idle").string(), Player});
  ASSERT_EQ(Run.Status, 0) << Run.Err;
  const auto Report = nlohmann::json::parse(Run.Out);
  EXPECT_EQ(Report.at("outcome"), "forfeit") << Run.Out;
  EXPECT_EQ(Report.at("winner"), 1);
  const auto& Fault = Report.at("fault");
  EXPECT_EQ(Fault.at("team"), 2);
  EXPECT_EQ(Fault.at("player"), Player);
  EXPECT_EQ(Fault.at("entry"), Case.Entry);
  const std::string Reason = Fault.at("reason");
  EXPECT_TRUE(std::regex_match(Reason, std::regex(Case.Reason))) << Reason;
}

INSTANTIATE_TEST_SUITE_P(EachWayToBreakIt, ProtocolFault, testing::ValuesIn(FaultCases),
                         [](const auto& Info) {
                           std::string Name = Info.param.Mode;
                           std::erase(Name, '-');
                           return Name;
                         });

// A launcher in the way of the interpreter (a version manager's shim, say) starts the real
// interpreter as a process of its own. The sandbox stops that start, and the reason says how to
// mend the command.
TEST(ProtocolPlayer, AShimThatStartsTheInterpreterIsToldToNameTheInterpreter) {
  TScratchFolder Scratch;
  const auto Shim = Scratch.Path() / "shim.py";
  std::ofstream(Shim) << "import subprocess, sys\n"
                      << "sys.exit(subprocess.call([" << Python() << "] + sys.argv[1:]))\n";
  UsePythonKit();
  const std::string Player =
      "cmd:" + Python().string() + " " + Shim.string() + " " + PythonRusher().string();
  const TProgramRun Run = RunArena({SamplePlayer("idle").string(), Player});
  ASSERT_EQ(Run.Status, 0) << Run.Err;
  const auto Report = nlohmann::json::parse(Run.Out);
  EXPECT_EQ(Report.at("outcome"), "forfeit") << Run.Out;
  const std::string Reason = Report.at("fault").at("reason");
  EXPECT_NE(Reason.find("(tried to start a process, which the sandbox forbids; name the "
                        "interpreter itself, e.g. /usr/bin/python3)"),
            std::string::npos)
      << Reason;
}

TEST(ProtocolPlayer, AProgramThatCannotBeStartedIsRefusedBeforeAnyMatch) {
  const TProgramRun Run =
      RunArena({SamplePlayer("idle").string(), "cmd:no-such-program-anywhere --fast"});
  EXPECT_EQ(Run.Status, 2);
  EXPECT_TRUE(Run.Out.empty()) << Run.Out;
  EXPECT_NE(Run.Err.find("cmd:no-such-program-anywhere --fast"), std::string::npos) << Run.Err;
  EXPECT_NE(Run.Err.find("no such program: 'no-such-program-anywhere'"), std::string::npos)
      << Run.Err;
}

TEST(ProtocolPlayer, ItsStandardErrorIsItsLogKeptApartFromTheResult) {
  UsePythonKit();
  const std::string Chatty = PythonPlayer(TestScript("faulty.py"), "exit");
  const TProgramRun Run = RunArena({SamplePlayer("idle").string(), Chatty});
  ASSERT_EQ(Run.Status, 0) << Run.Err;
  EXPECT_TRUE(nlohmann::json::accept(Run.Out)) << Run.Out;
  EXPECT_NE(Run.Err.find("[team 2] faulty: exit\n"), std::string::npos) << Run.Err;
}

}  // namespace
