// Programs started with a line channel: real processes, started from argument vectors.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "protocol/uLineProcess.h"

namespace {

using namespace std::chrono_literals;

TLineProcess::TOptions Program(std::vector<std::string> Arguments) {
  TLineProcess::TOptions Options;
  Options.Arguments = std::move(Arguments);
  return Options;
}

// Start answers with either a process or the reason it failed. ADD_FAILURE records the reason but
// does not return, so after a failure std::get throws and ends the test.
std::unique_ptr<TLineProcess> Started(std::vector<std::string> Arguments) {
  auto Started = TLineProcess::Start(Program(std::move(Arguments)));
  if (auto* Failure = std::get_if<std::string>(&Started)) ADD_FAILURE() << *Failure;
  return std::get<std::unique_ptr<TLineProcess>>(std::move(Started));
}

// A point in time and not a duration: each call of Soon() grants its own five seconds from that
// moment.
auto Soon() {
  return TLineProcess::TClock::now() + 5s;
}

TEST(LineProcess, LinesGoThereAndBackOneAtATime) {
  auto Echo = Started({"cat"});
  std::string Line;
  // The empty text matters: an empty line must arrive as a line and not be mistaken for a closed
  // output.
  for (const std::string Text : {"{\"call\":\"done\"}", "", "second line"}) {
    ASSERT_EQ(Echo->WriteLine(Text, Soon()), TLineProcess::TWrite::Written);
    ASSERT_EQ(Echo->ReadLine(Line, Soon()), TLineProcess::TRead::Line);
    EXPECT_EQ(Line, Text);
  }
  EXPECT_FALSE(Echo->HasOutput());
  // cat ends only when its input does, so the input has to be closed before the closed output and
  // the exit status can be waited for.
  Echo->CloseInput();
  EXPECT_EQ(Echo->ReadLine(Line, Soon()), TLineProcess::TRead::Closed);
  const std::optional<int> Status = Echo->Ended(5000ms);
  ASSERT_TRUE(Status);
  EXPECT_TRUE(WIFEXITED(*Status) && WEXITSTATUS(*Status) == 0);
}

TEST(LineProcess, SilenceEndsAtTheDeadlineAndKillEndsTheProgram) {
  auto Silent = Started({"sleep", "30"});
  std::string Line;
  const auto Start = TLineProcess::TClock::now();
  // The deadline is counted from Start, taken before the call, so the check below that at least
  // 100 ms have passed is exact.
  EXPECT_EQ(Silent->ReadLine(Line, Start + 100ms), TLineProcess::TRead::Late);
  EXPECT_GE(TLineProcess::TClock::now() - Start, 100ms);
  // With no time to wait this only asks: an empty answer means the program still runs, so the
  // signal in the status below must come from Kill.
  EXPECT_FALSE(Silent->Ended(0ms));
  const int Status = Silent->Kill();
  EXPECT_TRUE(WIFSIGNALED(Status) && WTERMSIG(Status) == SIGKILL);
}

TEST(LineProcess, AnExitIsSeenAsAClosedOutputWithItsStatus) {
  auto Quitter = Started({"sh", "-c", "echo partial; exit 7"});
  std::string Line;
  // The line written before the exit is still delivered; only the next read reports the end.
  EXPECT_EQ(Quitter->ReadLine(Line, Soon()), TLineProcess::TRead::Line);
  EXPECT_EQ(Quitter->ReadLine(Line, Soon()), TLineProcess::TRead::Closed);
  const std::optional<int> Status = Quitter->Ended(5000ms);
  ASSERT_TRUE(Status);
  EXPECT_EQ(WEXITSTATUS(*Status), 7);
  // Written only after Ended has returned a status, so no reader is left and the outcome does not
  // depend on timing.
  EXPECT_EQ(Quitter->WriteLine("nobody reads this", Soon()), TLineProcess::TWrite::Closed)
      << "and the host is not killed by SIGPIPE";
}

TEST(LineProcess, AnEndlessLineIsCutOff) {
  // tr removes every newline, so the line never ends. The cut must come from its length: reaching
  // the deadline would answer Late instead.
  auto Flood = Started({"sh", "-c", "yes | tr -d '\\n'"});
  std::string Line;
  EXPECT_EQ(Flood->ReadLine(Line, Soon()), TLineProcess::TRead::TooLong);
}

TEST(LineProcess, TheProgramGetsNoDescriptorOfTheHost) {
  // A descriptor made by dup lacks close-on-exec, so a plain fork and exec would hand it on and ls
  // would list an extra number.
  const int Kept = dup(1);
  // tr turns the newlines into blanks, so the final echo supplies the one that ReadLine waits for.
  auto Lister = Started({"sh", "-c", "ls /proc/self/fd | tr '\\n' ' '; echo"});
  std::string Line;
  ASSERT_EQ(Lister->ReadLine(Line, Soon()), TLineProcess::TRead::Line);
  // ls sees the three standard descriptors and the one it opened to read the folder.
  EXPECT_EQ(Line, "0 1 2 3 ");
  close(Kept);
}

TEST(LineProcess, AProgramThatCannotBeStartedSaysWhy) {
  const std::filesystem::path Garbage =
      std::filesystem::temp_directory_path() / ("line-process-" + std::to_string(getpid()));
  std::FILE* File = std::fopen(Garbage.c_str(), "w");
  std::fputs("\x01\x02 no program at all", File);
  std::fclose(File);
  // The execute permission gets the file past the search for a program, so that starting it is
  // what fails. /etc/passwd, which is not executable, and the folder /tmp are turned down earlier,
  // as no such program.
  std::filesystem::permissions(Garbage, std::filesystem::perms::owner_all);
  const struct {
    std::vector<std::string> Arguments;
    std::string Reason;
  } Cases[] = {
      {{"no-such-program-here"}, "no such program: 'no-such-program-here'"},
      {{"/etc/passwd"}, "no such program: '/etc/passwd'"},
      {{"/tmp"}, "no such program: '/tmp'"},
      {{Garbage.string()}, "cannot start '" + Garbage.string() + "': Exec format error"},
      {{}, "no program named"},
  };
  for (const auto& Case : Cases) {
    auto Started = TLineProcess::Start(Program(Case.Arguments));
    ASSERT_TRUE(std::holds_alternative<std::string>(Started));
    EXPECT_EQ(std::get<std::string>(Started), Case.Reason);
  }
  std::filesystem::remove(Garbage);
}

TEST(LineProcess, ACommandPlayerIsSplitAtBlanksWithoutAShell) {
  using TWords = std::optional<std::vector<std::string>>;
  // Runs of blanks and tabs separate words, and blanks at either end add none. "$HOME" and "a;b"
  // come through literally, as no shell reads them. No words after "cmd:" gives the same empty
  // answer as a text without that prefix.
  const struct {
    const char* Text;
    TWords Expected;
  } Cases[] = {
      {"cmd:python3 rusher.py", TWords({"python3", "rusher.py"})},
      {"cmd:  ./bot   --fast\t$HOME ", TWords({"./bot", "--fast", "$HOME"})},
      {"cmd:a;b", TWords({"a;b"})},
      {"cmd:", std::nullopt},
      {"cmd:   ", std::nullopt},
      {"players/rusher.dll", std::nullopt},
  };
  for (const auto& Case : Cases)
    EXPECT_EQ(CommandPlayer(Case.Text), Case.Expected) << Case.Text;
}

}  // namespace
