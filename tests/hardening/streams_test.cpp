// Streams from players that arena-run must bound: a protocol player that asks without ever
// reading the answers, and one whose standard error never ends a line.
#include <gtest/gtest.h>

#include <sstream>

#include "tests/hardening/uHardening.h"

namespace {

// Blocked on a full pipe it uses no processor time: the wall ceiling of at least 10 s stops it.
TEST(Streams, APlayerThatNeverReadsItsAnswersRunsOutOfTimeInsteadOfBlockingTheHost) {
  const TProgramRun Run = RunArena({SamplePlayer("idle"), HostileProtocolPlayer("flood-requests")});
  const nlohmann::json Report = PlayedReport(Run);
  EXPECT_EQ(Report.value("outcome", ""), "forfeit") << Run.Out;
  ASSERT_TRUE(Report.contains("fault")) << Run.Out;
  EXPECT_EQ(Report["fault"].value("team", 0), 2) << Run.Out;
  EXPECT_EQ(Report["fault"].value("reason", ""), "did not answer for 10000 ms") << Run.Out;
}

TEST(Streams, OutputWithoutLineFeedsIsCutIntoLinesOfBoundedLength) {
  const TProgramRun Run = RunArena({SamplePlayer("rusher"), HostileProtocolPlayer("stderr-flood")});
  PlayedReport(Run);
  std::istringstream Lines(Run.Err);
  size_t Flooded = 0;
  for (std::string Line; std::getline(Lines, Line);) {
    EXPECT_LE(Line.size(), 4096u + 9) << "a line of " << Line.size() << " bytes";
    if (Line.starts_with("[team 2] x")) Flooded += Line.size() - 9;
  }
  EXPECT_EQ(Flooded, size_t(1) << 20) << "every byte the player wrote reaches standard error";
}

}  // namespace
