// Files read from outside (maps, army sets, replays, result files) that are no regular files or
// are too large: each program refuses them with the reason, at once and without reading them.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>

#include "tests/tournament/uTournamentFixture.h"

namespace {

struct TInputCase {
  const char* Name;
  const char* Program;              // arena-run, arena-replay or arena-tournament
  std::vector<std::string> Before;  // the words before the file
  const char* File;                 // in the scratch folder, or a path of its own
  int Status;
  const char* Reason;
};

const TInputCase InputCases[] = {
    {"MapDevice", ARENA_RUN, {"--map"}, "/dev/zero", 2, "it is no regular file"},
    {"MapFifo", ARENA_RUN, {"--map"}, "fifo", 2, "it is no regular file"},
    {"MapFolder", ARENA_RUN, {"--map"}, "folder", 2, "it is a folder"},
    {"MapTooLarge", ARENA_RUN, {"--map"}, "large", 2, "it is larger than 64 KiB"},
    {"ReplayDevice",
     ARENA_REPLAY,
     {"--still", "0", "--export", "x.png"},
     "/dev/zero",
     1,
     "it is no regular file"},
    {"ReplayFifo",
     ARENA_REPLAY,
     {"--still", "0", "--export", "x.png"},
     "fifo",
     1,
     "it is no regular file"},
    {"ArmiesDevice", ARENA_TOURNAMENT, {"--armies"}, "/dev/zero", 2, "it is no regular file"},
    {"ArmiesFifo", ARENA_TOURNAMENT, {"--armies"}, "fifo", 2, "it is no regular file"},
    {"ArmiesTooLarge", ARENA_TOURNAMENT, {"--armies"}, "huge", 2, "it is larger than 1 MiB"},
};

class InputFiles : public testing::TestWithParam<TInputCase> {};

TEST_P(InputFiles, AreRefusedWithTheReasonWithoutWaiting) {
  const TInputCase& Case = GetParam();
  TScratchFolder Scratch;
  mkfifo((Scratch / "fifo").c_str(), 0600);
  std::filesystem::create_directory(Scratch / "folder");
  std::ofstream(Scratch / "large") << std::string(65 << 10, '#');
  std::ofstream(Scratch / "huge") << std::string((1 << 20) + 1, '#');
  const std::string File =
      Case.File[0] == '/' ? std::string(Case.File) : (Scratch / Case.File).string();
  std::vector<std::string> Argv = {Case.Program, "--db", (Scratch / "t.sqlite").string()};
  if (std::string(Case.Program) != ARENA_TOURNAMENT) Argv.resize(1);
  Argv.insert(Argv.end(), Case.Before.begin(), Case.Before.end());
  Argv.push_back(File);
  if (std::string(Case.Program) != ARENA_REPLAY)
    Argv.insert(Argv.end(), {SamplePlayer("idle"), SamplePlayer("rusher")});
  const TChildResult Run = RunChild(Argv);
  EXPECT_EQ(Run.ExitStatus, Case.Status) << Run.Err;
  EXPECT_NE(Run.Err.find(File), std::string::npos) << Run.Err;
  EXPECT_NE(Run.Err.find(Case.Reason), std::string::npos) << Run.Err;
}

INSTANTIATE_TEST_SUITE_P(EachKindOfFile, InputFiles, testing::ValuesIn(InputCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
