// The files arena-run writes: a target that is no regular file is written in place, never
// replaced; no output may be a player file, directly or through a link, and none is emptied
// before it is checked; a file past the size limit fails with status 4 and leaves nothing behind.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <future>

#include "tests/hardening/uHardening.h"

namespace {

bool IsFifo(const std::filesystem::path& File) {
  struct stat Status {};
  return lstat(File.c_str(), &Status) == 0 && S_ISFIFO(Status.st_mode);
}

struct TOutputCase {
  const char* Name;
  // The options of the run, made in the scratch folder beside its copy of idle, "player.dll".
  std::function<std::vector<std::string>(const std::filesystem::path&)> Options;
  int Status;
  const char* Said;  // on standard error; empty: nothing to find
};

const TOutputCase OutputCases[] = {
    {"TraceOnAPlayer",
     [](const std::filesystem::path& Scratch) {
       return std::vector<std::string>{"--trace", Scratch / "player.dll"};
     },
     2, "the trace file"},
    {"TraceThroughALink",
     [](const std::filesystem::path& Scratch) {
       std::filesystem::create_symlink(Scratch / "player.dll", Scratch / "trace.jsonl");
       return std::vector<std::string>{"--trace", Scratch / "trace.jsonl"};
     },
     2, "is the player file"},
    {"PlayerOutputThroughALink",
     [](const std::filesystem::path& Scratch) {
       std::filesystem::create_directory(Scratch / "out");
       std::filesystem::create_symlink(Scratch / "player.dll", Scratch / "out" / "team-1.log");
       return std::vector<std::string>{"--player-output", Scratch / "out"};
     },
     2, "is the player file"},
    {"PlayerOutputFifo",
     [](const std::filesystem::path& Scratch) {
       std::filesystem::create_directory(Scratch / "out");
       mkfifo((Scratch / "out" / "team-2.log").c_str(), 0600);
       return std::vector<std::string>{"--player-output", Scratch / "out"};
     },
     2, "is no regular file"},
    {"LogFifoWithoutReader",
     [](const std::filesystem::path& Scratch) {
       mkfifo((Scratch / "log").c_str(), 0600);
       return std::vector<std::string>{"--log", Scratch / "log"};
     },
     2, "cannot write the log file"},
};

class OutputTargets : public testing::TestWithParam<TOutputCase> {};

TEST_P(OutputTargets, AreRefusedAndNoPlayerIsTouched) {
  const TOutputCase& Case = GetParam();
  TScratchFolder Scratch;
  const std::filesystem::path Player = Scratch.Path() / "player.dll";
  std::filesystem::copy_file(SamplePlayer("idle"), Player);
  const std::string Before = ReadWhole(Player);
  std::vector<std::string> Words = Case.Options(Scratch.Path());
  Words.insert(Words.end(), {Player, SamplePlayer("rusher")});
  const TProgramRun Run = RunArena(Words);
  EXPECT_EQ(Run.Status, Case.Status) << Run.Err;
  EXPECT_NE(Run.Err.find(Case.Said), std::string::npos) << Run.Err;
  EXPECT_EQ(ReadWhole(Player), Before) << "the player file is as it was";
  for (const auto& Entry : std::filesystem::recursive_directory_iterator(Scratch.Path()))
    EXPECT_EQ(Entry.path().string().find(".log."), std::string::npos) << "a leftover " << Entry;
}

INSTANTIATE_TEST_SUITE_P(EachTarget, OutputTargets, testing::ValuesIn(OutputCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(OutputTargets, AFifoIsWrittenInPlace) {
  TScratchFolder Scratch;
  const std::filesystem::path Fifo = Scratch.Path() / "log";
  ASSERT_EQ(mkfifo(Fifo.c_str(), 0600), 0);
  // The reader opens without waiting and reads until the last writer is gone; the test holds
  // a writer of its own until arena-run has ended, so that the reader waits for it.
  const int Reader = open(Fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(Reader, 0);
  const int Keeper = open(Fifo.c_str(), O_WRONLY | O_NONBLOCK);
  ASSERT_GE(Keeper, 0);
  auto Read = std::async(std::launch::async, [Reader] {
    fcntl(Reader, F_SETFL, 0);
    std::string Text;
    char Chunk[65536];
    for (ssize_t Got; (Got = read(Reader, Chunk, sizeof Chunk)) != 0;)
      if (Got > 0) Text.append(Chunk, size_t(Got));
    close(Reader);
    return Text;
  });
  const TProgramRun Run = RunArena({"--log", Fifo, SamplePlayer("idle"), SamplePlayer("rusher")});
  close(Keeper);
  PlayedReport(Run);
  const std::string Replay = Read.get();
  EXPECT_TRUE(Replay.starts_with("{\"type\":\"header\"")) << Replay.substr(0, 200);
  EXPECT_TRUE(IsFifo(Fifo)) << "the FIFO is still a FIFO";
}

TEST(OutputTargets, StandardOutputIsWrittenInPlaceAfterTheReport) {
  const TProgramRun Run =
      RunArena({"--log", "/dev/stdout", SamplePlayer("idle"), SamplePlayer("rusher")});
  EXPECT_EQ(Run.Status, 0) << Run.Err;
  const size_t Header = Run.Out.find("\n{\"type\":\"header\"");
  ASSERT_NE(Header, std::string::npos) << Run.Out.substr(0, 300);
  EXPECT_TRUE(nlohmann::json::parse(Run.Out.substr(0, Header)).contains("outcome"));
}

TEST(OutputTargets, ALogPastTheFileSizeLimitIsStatusFourAndLeavesNothing) {
  TScratchFolder Scratch;
  rlimit Old{};
  getrlimit(RLIMIT_FSIZE, &Old);
  rlimit Small = Old;
  Small.rlim_cur = 16 << 10;
  setrlimit(RLIMIT_FSIZE, &Small);
  const TProgramRun Run = RunArena(
      {"--log", Scratch.Path() / "match.jsonl", SamplePlayer("tactician"), SamplePlayer("rusher")});
  setrlimit(RLIMIT_FSIZE, &Old);
  EXPECT_EQ(Run.Status, 4) << Run.Err;
  EXPECT_NE(Run.Err.find("could not be written"), std::string::npos) << Run.Err;
  EXPECT_TRUE(std::filesystem::is_empty(Scratch.Path())) << "no log and no temporary file";
}

}  // namespace
