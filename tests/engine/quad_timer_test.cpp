// Tests of the engine's timer thread, and of reading frames from another thread than the one
// that renders. Loose bounds only: these check behaviour, not timing goals.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "tests/engine/EngineTestKit.h"

using namespace engine_test;
using namespace std::chrono_literals;
using TClock = std::chrono::steady_clock;

namespace {

// The callback is a plain function: what it sees and does lives here.
std::atomic<int> Ticks{0};
std::mutex SecondsLock;
std::vector<double> Seconds;

void CountTick(double* DeltaTime, uint32_t) {
  {
    std::lock_guard Lock(SecondsLock);
    Seconds.push_back(*DeltaTime);
  }
  ++Ticks;
}

std::atomic<bool> SlowTickStarted{false};
std::atomic<bool> SlowTickFinished{false};

void SlowTick(double*, uint32_t) {
  SlowTickStarted = true;
  std::this_thread::sleep_for(150ms);
  SlowTickFinished = true;
}

IQuadTimer* SelfStoppingTimer = nullptr;
std::atomic<int> SelfStopCalls{0};

void StopFromInside(double*, uint32_t) {
  ++SelfStopCalls;
  SelfStoppingTimer->SetState(false);
}

// The threads the callbacks run on, and which of them have ended: a mark of the thread's own,
// made by its first tick, is destroyed as the thread exits, before a join of it can return. This
// tells the timer's thread apart from any other thread of the process coming or going.
std::mutex TickThreadsLock;
std::vector<std::thread::id> TickThreads;   // the thread of each tick, in order
std::vector<std::thread::id> EndedThreads;  // of those, the ones that have ended

struct TThreadEndMark {
  ~TThreadEndMark() {
    std::lock_guard Lock(TickThreadsLock);
    EndedThreads.push_back(std::this_thread::get_id());
  }
};

void MarkTickThread() {
  thread_local TThreadEndMark Mark;
  std::lock_guard Lock(TickThreadsLock);
  TickThreads.push_back(std::this_thread::get_id());
}

// Whether the thread of the first tick has ended.
bool TickThreadEnded() {
  std::lock_guard Lock(TickThreadsLock);
  return !TickThreads.empty() && std::find(EndedThreads.begin(), EndedThreads.end(),
                                           TickThreads.front()) != EndedThreads.end();
}

void CountTickOnMarkedThread(double* DeltaTime, uint32_t Phase) {
  MarkTickThread();
  CountTick(DeltaTime, Phase);
}

IQuadTimer* SelfReleasingTimer = nullptr;
std::atomic<bool> Released{false};

void ReleaseFromInside(double*, uint32_t) {
  MarkTickThread();
  if (Released.exchange(true)) return;
  SelfReleasingTimer->Release();  // the last reference: the timer goes inside its own tick
}

// Whether every tick so far came on one thread, and that one not the test's.
bool TicksOnOneThreadOfTheirOwn() {
  std::lock_guard Lock(TickThreadsLock);
  return !TickThreads.empty() && TickThreads.front() != std::this_thread::get_id() &&
         std::all_of(TickThreads.begin(), TickThreads.end(),
                     [](std::thread::id Each) { return Each == TickThreads.front(); });
}

// Waits up to Limit for Condition.
template <class TCondition>
bool WaitFor(TCondition Condition, std::chrono::milliseconds Limit = 5000ms) {
  const auto End = TClock::now() + Limit;
  while (!Condition()) {
    if (TClock::now() > End) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

class QuadTimerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Device = LoadDevice();
    ASSERT_TRUE(Device);
    Ticks = 0;
    {
      std::lock_guard Lock(TickThreadsLock);
      TickThreads.clear();
      EndedThreads.clear();
    }
    std::lock_guard Lock(SecondsLock);
    Seconds.clear();
  }
  TRef<IQuadDevice> Device;
};

TEST_F(QuadTimerTest, TicksAtAboutItsIntervalWithMatchingSeconds) {
  TRef<IQuadTimer> Timer = MakeTimer(Device.Get());
  Timer->SetCallBack(CountTick);
  Timer->SetInterval(20);
  const auto Start = TClock::now();
  Timer->SetState(true);
  std::this_thread::sleep_for(600ms);
  Timer->SetState(false);
  const double Elapsed = std::chrono::duration<double>(TClock::now() - Start).count();
  std::lock_guard Lock(SecondsLock);
  EXPECT_GE(Seconds.size(), 10u) << "about 30 ticks of 20 ms in 0.6 s";
  EXPECT_LE(Seconds.size(), 32u) << "no more ticks than intervals";
  double Sum = 0;
  for (double S : Seconds) {
    EXPECT_GT(S, 0.0) << "each tick reports the time since the previous one";
    EXPECT_LT(S, 0.3) << "no tick is wildly late";
    Sum += S;
  }
  EXPECT_LE(Sum, Elapsed + 0.001) << "the seconds add up to no more than the time that passed";
  EXPECT_GE(Sum, 0.2) << "the seconds add up to about the time that passed";
  if (!Seconds.empty()) {
    const double Mean = Sum / static_cast<double>(Seconds.size());
    EXPECT_GT(Mean, 0.010) << "ticks come about every 20 ms";
    EXPECT_LT(Mean, 0.060) << "ticks come about every 20 ms";
  }
}

TEST_F(QuadTimerTest, ANewTimerIsStoppedAndDisableStopsTheTicks) {
  TRef<IQuadTimer> Timer = MakeTimer(Device.Get());
  Timer->SetCallBack(CountTick);
  Timer->SetInterval(5);
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(Ticks.load(), 0) << "a timer starts stopped";
  Timer->SetState(true);
  ASSERT_TRUE(WaitFor([] { return Ticks.load() >= 3; })) << "an enabled timer ticks";
  Timer->SetState(false);
  const int AtStop = Ticks.load();
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(Ticks.load(), AtStop) << "no tick starts after SetState(false) has returned";
  Timer->SetState(true);
  EXPECT_TRUE(WaitFor([&] { return Ticks.load() > AtStop; })) << "enabled again, it ticks again";
  Timer->SetState(false);
}

TEST_F(QuadTimerTest, ATickUnderWayFinishesBeforeDisableReturns) {
  SlowTickStarted = false;
  SlowTickFinished = false;
  TRef<IQuadTimer> Timer = MakeTimer(Device.Get());
  Timer->SetCallBack(SlowTick);
  Timer->SetInterval(1);
  Timer->SetState(true);
  ASSERT_TRUE(WaitFor([] { return SlowTickStarted.load(); }));
  Timer->SetState(false);
  EXPECT_TRUE(SlowTickFinished.load()) << "SetState(false) waits for the tick under way";
}

TEST_F(QuadTimerTest, DisableFromTheCallbackDoesNotDeadlock) {
  SelfStopCalls = 0;
  TRef<IQuadTimer> Timer = MakeTimer(Device.Get());
  SelfStoppingTimer = Timer.Get();
  Timer->SetCallBack(StopFromInside);
  Timer->SetInterval(2);
  Timer->SetState(true);
  ASSERT_TRUE(WaitFor([] { return SelfStopCalls.load() >= 1; }));
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(SelfStopCalls.load(), 1) << "the tick that disabled the timer was its last";
  Timer->SetState(false);  // and the owner can still disable it
}

TEST_F(QuadTimerTest, ReleasingTheTimerStopsAndJoinsItsThread) {
  TRef<IQuadTimer> Timer = MakeTimer(Device.Get());
  Timer->SetCallBack(CountTickOnMarkedThread);
  Timer->SetInterval(2);
  Timer->SetState(true);
  ASSERT_TRUE(WaitFor([] { return Ticks.load() >= 2; }));
  EXPECT_TRUE(TicksOnOneThreadOfTheirOwn()) << "the timer ticks on one thread of its own";
  EXPECT_FALSE(TickThreadEnded()) << "the thread lives while the timer ticks";
  Timer.Reset();  // released while ticking
  const int AtRelease = Ticks.load();
  EXPECT_TRUE(TickThreadEnded()) << "releasing the timer joins its thread";
  std::this_thread::sleep_for(30ms);
  EXPECT_EQ(Ticks.load(), AtRelease) << "a released timer never ticks again";
}

TEST_F(QuadTimerTest, ReleasingTheLastReferenceInsideTheCallbackIsSafe) {
  Released = false;
  TRef<IQuadTimer> Timer = MakeTimer(Device.Get());
  Timer->SetCallBack(ReleaseFromInside);
  Timer->SetInterval(2);
  SelfReleasingTimer = Timer.Leak();  // the callback owns the only reference now
  SelfReleasingTimer->SetState(true);
  ASSERT_TRUE(WaitFor([] { return Released.load(); }));
  EXPECT_TRUE(WaitFor([] { return TickThreadEnded(); }))
      << "the timer's thread ends on its own after its last tick";
  EXPECT_TRUE(TicksOnOneThreadOfTheirOwn());
}

TEST_F(QuadTimerTest, NoCallbackAndOddIntervalsAreHarmless) {
  TRef<IQuadTimer> Timer = MakeTimer(Device.Get());
  Timer->SetInterval(0);
  Timer->SetState(true);
  Timer->SetState(true);
  std::this_thread::sleep_for(20ms);
  Timer->SetCallBack(CountTick);
  EXPECT_TRUE(WaitFor([] { return Ticks.load() >= 3; })) << "interval 0 ticks every millisecond";
  Timer->SetInterval(65535);
  Timer->SetState(false);
  Timer->SetState(false);
  const int AtStop = Ticks.load();
  Timer->SetState(true);
  std::this_thread::sleep_for(30ms);
  EXPECT_EQ(Ticks.load(), AtStop) << "a 65.5 s interval has not ticked yet";
  Timer->SetInterval(1);
  EXPECT_TRUE(WaitFor([&] { return Ticks.load() > AtStop; })) << "a shorter interval applies";
}

// The program's shape: the timer thread renders, another thread reads the finished frames.
TRef<IQuadRender>* SharedRender = nullptr;
std::atomic<uint32_t> FrameNumber{0};

void RenderTick(double*, uint32_t) {
  IQuadRender* Render = SharedRender->Get();
  const uint32_t Number = ++FrameNumber;
  Render->BeginRender();
  Render->Clear(0xFF000000 | Number);
  Render->EndRender();
}

TEST_F(QuadTimerTest, LastFrameCanBeCopiedWhileAnotherThreadRenders) {
  TRef<IQuadRender> Render = MakeRender(Device.Get(), 320, 240);
  SharedRender = &Render;
  FrameNumber = 0;
  TRef<IQuadTimer> Timer = MakeTimer(Device.Get());
  Timer->SetCallBack(RenderTick);
  Timer->SetInterval(1);
  Timer->SetState(true);
  std::vector<uint32_t> Pixels(320 * 240);
  int Copies = 0;
  const auto End = TClock::now() + 300ms;
  while (TClock::now() < End) {
    if (!Render->CopyLastFrame(Pixels.data(), 320 * 240)) continue;
    ++Copies;
    for (uint32_t Pixel : Pixels)
      if (Pixel != Pixels[0]) {
        ADD_FAILURE() << "a copied frame is one whole frame, never parts of two";
        break;
      }
  }
  Timer->SetState(false);
  EXPECT_GT(Copies, 0);
  EXPECT_GT(FrameNumber.load(), 5u);
  ASSERT_TRUE(Render->CopyLastFrame(Pixels.data(), 320 * 240));
  EXPECT_EQ(Pixels[0], 0xFF000000 | FrameNumber.load()) << "after disable, the last frame is there";
  SharedRender = nullptr;
}

}  // namespace
