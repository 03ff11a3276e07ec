// Programs started the one way the arena starts them: real processes, their descriptors, their
// environment, their end with the thread that started them, and a failed exec told back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "base/uProcessStart.h"

namespace {

// What the program wrote on a pipe given as its standard output, and its wait status.
struct TRun {
  std::string Out;
  int Status = -1;
};

std::string ReadAll(int Descriptor) {
  std::string Text;
  char Chunk[4096];
  for (ssize_t Got; (Got = read(Descriptor, Chunk, sizeof Chunk)) != 0;)
    if (Got > 0)
      Text.append(Chunk, size_t(Got));
    else if (errno != EINTR)
      break;
  return Text;
}

TRun Output(TProcessStart Start) {
  int Out[2];
  EXPECT_EQ(pipe2(Out, O_CLOEXEC), 0);
  Start.Descriptors.push_back({Out[1], STDOUT_FILENO});
  const TStartedProcess Started = StartProcess(Start);
  close(Out[1]);
  EXPECT_GT(Started.Pid, 0) << "the program starts: " << std::strerror(Started.Error);
  TRun Result;
  Result.Out = ReadAll(Out[0]);
  close(Out[0]);
  if (Started.Pid > 0) Result.Status = Reap(Started.Pid);
  return Result;
}

// Descriptor moved to a number high enough to free the low ones the test hands out by number.
int MovedHigh(int Descriptor) {
  const int High = fcntl(Descriptor, F_DUPFD_CLOEXEC, 30);
  close(Descriptor);
  return High;
}

TProcessStart Shell(const std::string& Script) {
  return TProcessStart("/bin/sh", {"sh", "-c", Script});
}

TEST(ProcessStart, TheProgramHasTheGivenDescriptorsAndNoOtherOfOurs) {
  const int Kept = open("/dev/null", O_RDONLY);  // ours, not given: the program must not see it
  const int Null = open("/dev/null", O_RDWR);
  // Two descriptors given crosswise, each under the number of the other.
  int Five[2], Six[2];
  ASSERT_EQ(pipe(Five), 0);
  ASSERT_EQ(pipe(Six), 0);
  for (int* End : {&Five[0], &Five[1], &Six[0], &Six[1]})
    *End = MovedHigh(*End);
  ASSERT_EQ(dup2(Five[1], 5), 5);
  ASSERT_EQ(dup2(Six[1], 6), 6);
  TProcessStart Start = Shell("echo five >&5; echo six >&6; ls /proc/self/fd | tr '\\n' ' '");
  Start.Descriptors = {{5, 6}, {6, 5}, {Null, STDIN_FILENO}, {Null, STDERR_FILENO}};
  const TRun Listed = Output(Start);
  close(5);
  close(6);
  close(Five[1]);
  close(Six[1]);
  // ls sees the standard streams, the two given ones and the one it opened to read the folder.
  EXPECT_EQ(Listed.Out, "0 1 2 3 5 6 ");
  EXPECT_EQ(ReadAll(Five[0]), "six\n") << "what the program wrote on its 5 is our 6";
  EXPECT_EQ(ReadAll(Six[0]), "five\n");
  for (const int Descriptor : {Kept, Null, Five[0], Six[0]})
    close(Descriptor);
}

TEST(ProcessStart, AGivenEnvironmentIsTheWholeOne) {
  TProcessStart Start("/usr/bin/env", {"env"});
  Start.Environment = {"ARENA_SEEN=1"};
  EXPECT_EQ(Output(Start).Out, "ARENA_SEEN=1\n");
}

TEST(ProcessStart, TheProgramStartsWithSigpipeAtItsDefaultThoughWeIgnoreIt) {
  const auto Before = signal(SIGPIPE, SIG_IGN);
  const TRun Status = Output(Shell("sed -n 's/^SigIgn:\\s*//p' /proc/self/status"));
  signal(SIGPIPE, Before);
  const unsigned long long Ignored = std::stoull(Status.Out, nullptr, 16);
  EXPECT_EQ(Ignored & (1ULL << (SIGPIPE - 1)), 0U);
}

// The signals are all blocked while the program is started, and only for that time.
TEST(ProcessStart, TheProgramStartsWithTheSignalMaskOfTheThreadThatStartedIt) {
  sigset_t Usr2, Before;
  sigemptyset(&Usr2);
  sigaddset(&Usr2, SIGUSR2);
  pthread_sigmask(SIG_BLOCK, &Usr2, &Before);
  // Not through a shell, which sets a mask of its own.
  const TRun Status =
      Output(TProcessStart("/bin/sed", {"sed", "-n", "s/^SigBlk:\\s*//p", "/proc/self/status"}));
  sigset_t Now;
  pthread_sigmask(SIG_SETMASK, &Before, &Now);
  unsigned long long Expected = 0;
  for (int Signal = 1; Signal <= 64; ++Signal)
    if (sigismember(&Now, Signal) == 1) Expected |= 1ULL << (Signal - 1);
  EXPECT_EQ(std::stoull(Status.Out, nullptr, 16), Expected) << Status.Out;
  EXPECT_NE(Expected & (1ULL << (SIGUSR2 - 1)), 0U);
}

TEST(ProcessStart, AFailedExecIsToldBackAndLeavesNoProcess) {
  const struct {
    const char* Program;
    int Error;
  } Cases[] = {
      {"/no/such/program", ENOENT},
      {"/tmp", EACCES},
      {"/etc/passwd", EACCES},
  };
  for (const auto& Case : Cases) {
    const TStartedProcess Started = StartProcess(TProcessStart(Case.Program, {Case.Program}));
    EXPECT_EQ(Started.Pid, -1) << Case.Program;
    EXPECT_EQ(Started.Error, Case.Error) << Case.Program;
  }
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1) << "no child is left to reap";
  EXPECT_EQ(errno, ECHILD);
}

TEST(ProcessStart, AnOwnProcessGroupIsThereAsSoonAsTheStartReturns) {
  for (const bool Own : {false, true}) {
    TProcessStart Start("/bin/sleep", {"sleep", "30"});
    Start.OwnProcessGroup = Own;
    const TStartedProcess Started = StartProcess(Start);
    ASSERT_GT(Started.Pid, 0);
    EXPECT_EQ(getpgid(Started.Pid), Own ? Started.Pid : getpgrp()) << Own;
    const int Status = KillAndReap(Started.Pid);
    EXPECT_TRUE(WIFSIGNALED(Status) && WTERMSIG(Status) == SIGKILL);
  }
}

TEST(ProcessStart, TheProgramDiesWithTheThreadThatStartedIt) {
  TStartedProcess Started;
  std::thread([&] { Started = StartProcess(TProcessStart("/bin/sleep", {"sleep", "30"})); }).join();
  ASSERT_GT(Started.Pid, 0);
  const int Status = Reap(Started.Pid);
  EXPECT_TRUE(WIFSIGNALED(Status) && WTERMSIG(Status) == SIGKILL)
      << "it was killed, not left to sleep to its end";
}

TEST(ProcessStart, AProcessKilledToBeReapedLaterIsReapedOnceItHasEnded) {
  const TStartedProcess Started = StartProcess(TProcessStart("/bin/sleep", {"sleep", "30"}));
  ASSERT_GT(Started.Pid, 0);
  const int Process = int(syscall(SYS_pidfd_open, Started.Pid, 0));
  ASSERT_GE(Process, 0);
  KillAndReapLater(Started.Pid);
  pollfd Ended{Process, POLLIN, 0};
  ASSERT_EQ(poll(&Ended, 1, -1), 1) << "the process ends";
  close(Process);
  EXPECT_EQ(kill(Started.Pid, 0), 0) << "ended, it waits to be reaped";
  ReapEnded();
  EXPECT_EQ(kill(Started.Pid, 0), -1) << "reaped, it is gone";
  EXPECT_EQ(errno, ESRCH);
  ReapEnded();
}

}  // namespace
