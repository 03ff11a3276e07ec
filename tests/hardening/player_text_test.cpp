// Players' text that is not UTF-8 (an error's message, a protocol line, a file's name, a map's
// name) reaches the report, the replay and the trace with every bad byte replaced, and the
// match is reported as played.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "tests/hardening/uHardening.h"

namespace {

// One of these stands for each bad byte, so two bad bytes in a row give it twice, as ErrorMessage
// expects. It has to be defined above TextCases, whose reasons are built from it while the program
// starts.
const std::string Replaced = "\xEF\xBF\xBD";  // U+FFFD

struct TTextCase {
  const char* Name;
  // The players and options of the run, made in a scratch folder.
  std::function<std::vector<std::string>(const std::filesystem::path&)> Arguments;
  int FaultTeam;       // 0: no fault
  // Compared as a whole, and not looked at when FaultTeam is 0.
  std::string Reason;  // the fault's reason
};

// Returns the target so that a copy can be made inside a list of arguments. It throws if the
// target exists, so each case needs a fresh folder.
std::filesystem::path Copy(const std::filesystem::path& From, const std::filesystem::path& To) {
  std::filesystem::copy_file(From, To);
  return To;
}

const TTextCase TextCases[] = {
    {"ErrorMessage",
     [](const std::filesystem::path&) {
       return std::vector<std::string>{SamplePlayer("idle"), HardeningPlayer("hx_throw_latin1")};
     },
     2, "threw std::runtime_error: " + Replaced + Replaced},
    {"ProtocolLine",
     [](const std::filesystem::path&) {
       return std::vector<std::string>{SamplePlayer("idle"), HostileProtocolPlayer("latin1")};
     },
     2,
     "line 1 of turn 1 is not JSON: parse error at line 1, column 13: syntax error while "
     "parsing value - invalid string: ill-formed UTF-8 byte; last read: '\"Fl" +
         Replaced + "c'"},
    {"PlayerFileName",
     [](const std::filesystem::path& Scratch) {
       // The byte 0xFF occurs nowhere in UTF-8. The escape ends at the dash, which is no hex
       // digit.
       return std::vector<std::string>{Copy(SamplePlayer("idle"), Scratch / "\xff-idle.dll"),
                                       SamplePlayer("rusher")};
     },
     0, ""},
    {"MapFileName",
     [](const std::filesystem::path& Scratch) {
       // 0xE9 would begin a sequence of three bytes, but a plain "t" or "." follows, so both are
       // bad. The stream is closed when the lambda returns, before arena-run reads the map.
       std::ofstream Map(Scratch / "\xe9t\xe9.map");
       for (int Row = 0; Row < 8; ++Row)
         Map << "........\n";
       return std::vector<std::string>{"--map", (Scratch / "\xe9t\xe9.map").string(),
                                       SamplePlayer("idle"), SamplePlayer("rusher")};
     },
     0, ""},
};

class PlayerText : public testing::TestWithParam<TTextCase> {};

TEST_P(PlayerText, IsReportedWithBadBytesReplacedAndTheMatchCounts) {
  const TTextCase& Case = GetParam();
  TScratchFolder Scratch;
  // Log and trace are asked for in every case, since both are searched for bad bytes below. The
  // case's own words come after them because they may begin with an option, such as --map, before
  // the two players.
  std::vector<std::string> Words = {"--turn-budget", "5000",
                                    "--log",         (Scratch.Path() / "match.jsonl").string(),
                                    "--trace",       (Scratch.Path() / "trace.jsonl").string()};
  for (const std::string& Word : Case.Arguments(Scratch.Path()))
    Words.push_back(Word);
  const TProgramRun Run = RunArena(Words);
  const nlohmann::json Report = PlayedReport(Run);
  if (Case.FaultTeam) {
    EXPECT_EQ(Report.value("outcome", ""), "forfeit") << Run.Out;
    ASSERT_TRUE(Report.contains("fault")) << Run.Out;
    // A missing field yields the default, which differs from what is expected, so it fails the
    // check instead of throwing.
    EXPECT_EQ(Report["fault"].value("team", 0), Case.FaultTeam) << Run.Out;
    EXPECT_EQ(Report["fault"].value("reason", ""), Case.Reason) << Run.Out;
  } else {
    EXPECT_FALSE(Report.contains("fault")) << Run.Out;
  }
  for (const char* File : {"match.jsonl", "trace.jsonl"}) {
    ASSERT_TRUE(std::filesystem::exists(Scratch.Path() / File)) << File;
    std::istringstream Lines(ReadWhole(Scratch.Path() / File));
    // The parser also rejects strings that are not valid UTF-8. With exceptions turned off it
    // returns a discarded value, so a raw bad byte fails the check for its line and the loop goes
    // on.
    for (std::string Line; std::getline(Lines, Line);)
      EXPECT_FALSE(nlohmann::json::parse(Line, nullptr, false).is_discarded()) << File << Line;
  }
}

INSTANTIATE_TEST_SUITE_P(EachKindOfText, PlayerText, testing::ValuesIn(TextCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
