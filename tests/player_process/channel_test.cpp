// The channel between the host and a player's process, its two sides on two threads of one
// process: every request reaches the host once and in order, every answer reaches the player
// unchanged, whether the sides run on CPUs of their own or share one (where each side yields or
// sleeps instead of spinning), and whether or not the host wakes the player ahead of its calls.
// A host that waits for a player that never answers is stopped by its deadline or by its check.
#include <gtest/gtest.h>
#include <sched.h>

#include <chrono>
#include <memory>
#include <thread>

#include "player_process/uChannel.h"

namespace {

constexpr int32_t Calls = 300;
constexpr int32_t RequestsPerCall = 40;

// The first CPU the calling thread may run on, alone: both sides then share it.
void PinToFirstCpu() {
  cpu_set_t Allowed;
  CPU_ZERO(&Allowed);
  ASSERT_EQ(sched_getaffinity(0, sizeof Allowed, &Allowed), 0);
  for (int Cpu = 0; Cpu < CPU_SETSIZE; ++Cpu)
    if (CPU_ISSET(Cpu, &Allowed)) {
      cpu_set_t One;
      CPU_ZERO(&One);
      CPU_SET(Cpu, &One);
      ASSERT_EQ(sched_setaffinity(0, sizeof One, &One), 0);
      return;
    }
}

// The player's side as arena-player runs it: each call asks its requests, each answer is checked
// on the spot, and the call returns how many answers were as expected; after the last call it
// rests until the end comes.
void PlayCalls(TChannelBlock* Block, bool Pinned) {
  if (Pinned) PinToFirstCpu();
  TChannel Channel(Block, TSide::Player);
  Channel.Message().Kind = TMessageKind::Loaded;
  Channel.Pass();
  for (int32_t Served = 0;; ++Served) {
    if (Served == Calls)
      Channel.Rest();
    else
      Channel.Wait();
    const TMessage Call = Channel.Received();
    if (Call.Kind != TMessageKind::Call) return;
    int32_t Right = 0;
    for (int32_t Asked = 0; Asked < RequestsPerCall; ++Asked) {
      TMessage& Message = Channel.Message();
      Message.Kind = TMessageKind::Request;
      Message.Request = TRequest{TMethod::Count, THandle(Call.Team), {Asked, 0, 0}, {}};
      Channel.Pass();
      Channel.AwaitAnswer();
      const TMessage Answer = Channel.Received();
      Right += Answer.Kind == TMessageKind::Answer &&
               Answer.Answer.Values[0] == Call.Team * 1000 + Asked;
    }
    Channel.Message().Kind = TMessageKind::Returned;
    Channel.Message().Version = Right;
    Channel.Pass();
  }
}

struct TChannelCase {
  const char* Name;
  bool Pinned;
  bool Nudged;
};

class ChannelTest : public ::testing::TestWithParam<TChannelCase> {
 protected:
  ChannelTest() : FBlock(std::make_unique<TChannelBlock>()) { TChannel::Prepare(FBlock.get()); }

  TChannelBlock* Block() { return FBlock.get(); }

 private:
  std::unique_ptr<TChannelBlock> FBlock;
};

TEST_P(ChannelTest, EveryRequestIsAnsweredOnceAndInOrder) {
  const TChannelCase& Case = GetParam();
  if (Case.Pinned) PinToFirstCpu();
  std::thread Player(PlayCalls, Block(), Case.Pinned);
  TChannel Host(Block(), TSide::Host);
  ASSERT_EQ(Host.Wait(), TWaitResult::Ours);
  EXPECT_EQ(Host.Received().Kind, TMessageKind::Loaded);
  for (int32_t Call = 1; Call <= Calls; ++Call) {
    if (Case.Nudged) Host.Nudge();
    TMessage& Message = Host.Message();
    Message.Kind = TMessageKind::Call;
    Message.Team = Call;
    Host.Pass();
    int32_t Seen = 0;
    for (;;) {
      ASSERT_EQ(Host.Wait(), TWaitResult::Ours);
      const TMessage Received = Host.Received();
      if (Received.Kind != TMessageKind::Request) {
        ASSERT_EQ(Received.Kind, TMessageKind::Returned);
        EXPECT_EQ(Received.Version, RequestsPerCall) << "call " << Call;
        break;
      }
      EXPECT_EQ(Received.Request.Object, THandle(Call));
      EXPECT_EQ(Received.Request.Arguments[0], Seen) << "call " << Call;
      Message.Kind = TMessageKind::Answer;
      Message.Answer = TAnswer{};
      Message.Answer.Values[0] = Call * 1000 + Received.Request.Arguments[0];
      Host.Pass();
      ++Seen;
    }
    EXPECT_EQ(Seen, RequestsPerCall);
  }
  Host.Message().Kind = TMessageKind::Returned;
  Host.Pass();
  Player.join();
}

INSTANTIATE_TEST_SUITE_P(Sides, ChannelTest,
                         ::testing::Values(TChannelCase{"OwnCpus", false, false},
                                           TChannelCase{"OwnCpusNudged", false, true},
                                           TChannelCase{"OneCpu", true, false},
                                           TChannelCase{"OneCpuNudged", true, true}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(ChannelWait, APlayerThatNeverAnswersMeetsTheDeadline) {
  TChannelBlock Block;
  TChannel::Prepare(&Block);
  TChannel Host(&Block, TSide::Host);
  const auto Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(20);
  EXPECT_EQ(Host.Wait(Deadline, [] { return true; }), TWaitResult::Late);
}

TEST(ChannelWait, APlayerThatNeverAnswersIsStoppedByTheCheck) {
  TChannelBlock Block;
  TChannel::Prepare(&Block);
  TChannel Host(&Block, TSide::Host);
  EXPECT_EQ(Host.Wait(std::nullopt, [] { return false; }), TWaitResult::Stopped);
}

}  // namespace
