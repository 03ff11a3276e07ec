#include "player_process/uChannel.h"

#include <linux/futex.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>
#include <new>

namespace {

using TClock = std::chrono::steady_clock;

// How long at most a waiting host spins before it sleeps: far longer than a wake-up takes on a
// virtual machine (26 to 56 us, and milliseconds on a machine with more work than CPUs), so that a
// player that thinks briefly between two calls, or was put off its CPU for a while, finds it awake.
// Once one side sleeps between every two calls, each call costs two wake-ups; on a busy machine
// that can stretch a turn of a few hundred calls to seconds.
constexpr auto HostSpin = std::chrono::milliseconds(1);
// How long a waiting player spins for an answer from a host that was awake: a few round trips.
// What it spins counts against its budget, so it is short; a host that does not answer by then
// has lost its CPU, and the player sleeps.
constexpr auto PlayerSpin = std::chrono::microseconds(5);
// A spin that finds it was off its CPU for longer than this, other than for the other side, gives
// way: the scheduler gave the CPU to other work that waited for it, so spinning on would take a CPU
// that work needs. Far longer than a yield takes when nothing else waits (about a microsecond)
// and than the spin between two looks at the clock.
constexpr auto CrowdedGap = std::chrono::microseconds(20);
// How often a sleeping host looks whether the player's process still runs.
constexpr auto CheckEvery = std::chrono::milliseconds(2);

void FutexWait(std::atomic<uint32_t>& Word, uint32_t Expected, std::chrono::nanoseconds Timeout) {
  timespec Span{static_cast<time_t>(Timeout.count() / 1000000000),
                static_cast<long>(Timeout.count() % 1000000000)};
  syscall(SYS_futex, reinterpret_cast<uint32_t*>(&Word), FUTEX_WAIT, Expected, &Span, nullptr, 0);
}

void FutexWake(std::atomic<uint32_t>& Word) {
  syscall(SYS_futex, reinterpret_cast<uint32_t*>(&Word), FUTEX_WAKE, 1, nullptr, nullptr, 0);
}

// How long a wait lasted, for fitting its spin; one the spin caught needs no look at the clock.
std::chrono::nanoseconds SinceUnlessCaught(TSpinEnd End, TClock::time_point Start) {
  return End == TSpinEnd::Caught ? std::chrono::nanoseconds::zero() : TClock::now() - Start;
}

void Relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

int32_t CurrentCpu() {
  return int32_t(sched_getcpu());
}

bool MayRunOnOneCpuOnly() {
  cpu_set_t Allowed;
  CPU_ZERO(&Allowed);
  return sched_getaffinity(0, sizeof Allowed, &Allowed) == 0 && CPU_COUNT(&Allowed) == 1;
}

}  // namespace

TChannel::TChannel(TChannelBlock* Block, TSide Me)
    : FBlock(Block),
      FMe(Me),
      FOneCpu(MayRunOnOneCpuOnly()),
      FSpins{TSpinLength(HostSpin), TSpinLength(HostSpin), TSpinLength(CallSpin),
             TSpinLength(CallSpin)} {}

void TChannel::Prepare(TChannelBlock* Block) {
  new (Block) TChannelBlock{};
  Block->Owner.store(uint32_t(TSide::Player));
  for (std::atomic<int32_t>& Cpu : Block->Cpu)
    Cpu.store(-1);
}

TMessage TChannel::Received() const {
  TMessage Copy;
  std::memcpy(&Copy, &FBlock->Message, sizeof Copy);
  Copy.Text.back() = '\0';
  return Copy;
}

bool TChannel::Ours() const {
  return FBlock->Owner.load(std::memory_order_acquire) == uint32_t(FMe);
}

void TChannel::PublishCpu() {
  // Written only when it changed, so that the line it shares with the sleep flags, which the
  // other side reads at every hand-over, stays in both sides' caches.
  std::atomic<int32_t>& Mine = FBlock->Cpu[size_t(FMe)];
  if (const int32_t Now = CurrentCpu(); Mine.load(std::memory_order_relaxed) != Now)
    Mine.store(Now, std::memory_order_relaxed);
}

void TChannel::Pass() {
  PublishCpu();
  FAnswered = FBlock->Message.Kind == TMessageKind::Answer;
  FBlock->Owner.store(uint32_t(Other()), std::memory_order_seq_cst);
  FWokeOther = FBlock->Sleeping[size_t(Other())].load(std::memory_order_seq_cst) != 0;
  if (FWokeOther) FutexWake(FBlock->Owner);
}

void TChannel::Nudge() {
  PublishCpu();
  FBlock->Nudged[size_t(Other())].store(1, std::memory_order_seq_cst);
  // A player on this CPU would only yield it back: it stays asleep until its call comes.
  if (FBlock->Sleeping[size_t(Other())].load(std::memory_order_seq_cst) && !SharesCpu())
    FutexWake(FBlock->Owner);
}

bool TChannel::SharesCpu() const {
  const int32_t Mine = CurrentCpu();
  return Mine >= 0 && FBlock->Cpu[size_t(Other())].load(std::memory_order_relaxed) == Mine;
}

TSpinEnd TChannel::SpinFor(TClock::time_point Start, std::chrono::nanoseconds Span) const {
  if (Ours()) return TSpinEnd::Caught;
  if (Span <= std::chrono::nanoseconds::zero()) return TSpinEnd::RanOut;
  bool Shared = SharesCpu();
  const TClock::time_point End = Start + Span;
  TClock::time_point Looked = Start;
  for (uint32_t Spins = 1;; ++Spins) {
    // Every few microseconds the CPU is offered to whatever else waits for it, so that on a
    // machine with more work than CPUs a spinning side does not keep the other side out.
    if (Shared || Spins % 256 == 0)
      sched_yield();
    else
      Relax();
    if (Ours()) return TSpinEnd::Caught;
    if (!Shared && Spins % 64 != 0) continue;
    const TClock::time_point Now = TClock::now();
    if (Now >= End) return TSpinEnd::RanOut;
    // Kept away longer than a yield takes, for work other than the other side's: that work
    // needs this CPU more than a spin does.
    if (!Shared && Now - Looked > CrowdedGap) return TSpinEnd::Crowded;
    Looked = Now;
    // The other side may have been woken onto this CPU, or this side moved onto its CPU.
    Shared = SharesCpu();
  }
}

TSpinEnd TChannel::SpinForCall(TClock::time_point Start, std::chrono::nanoseconds Span) const {
  // Where both sides may use other CPUs, yielding keeps this side runnable, so that the
  // scheduler can move one of them away; where they may not, the host has the other team's
  // turn to play on this CPU first, and a side that yields only takes that from it.
  if (FOneCpu && SharesCpu()) return Ours() ? TSpinEnd::Caught : TSpinEnd::RanOut;
  return SpinFor(Start, Span);
}

TWaitResult TChannel::Wait(std::optional<TClock::time_point> Deadline,
                           const std::function<bool()>& StillRunning) {
  TSpinLength& Spin =
      FSpins[size_t(FMe == TSide::Player ? TWaitKind::Returned
                                         : (FAnswered ? TWaitKind::Answered : TWaitKind::Called))];
  const TClock::time_point Start = TClock::now();
  TSpinEnd End;
  if (FMe == TSide::Host) {
    End = SpinFor(Start, Spin.Length());
  } else {
    End = SpinForCall(Start, Spin.Length());
    // A nudge is for a side that sleeps; one that came while this side spun is spent.
    FBlock->Nudged[size_t(FMe)].store(0, std::memory_order_seq_cst);
  }
  const TWaitResult Result = Sleep(Deadline, StillRunning);
  Spin.Fit(End, SinceUnlessCaught(End, Start));
  return Result;
}

void TChannel::AwaitAnswer() {
  if (!FWokeOther) SpinFor(TClock::now(), PlayerSpin);
  Sleep(std::nullopt, {});
}

void TChannel::Rest() {
  Sleep(std::nullopt, {});
}

TWaitResult TChannel::Sleep(std::optional<TClock::time_point> Deadline,
                            const std::function<bool()>& StillRunning) {
  std::atomic<uint32_t>& Sleeping = FBlock->Sleeping[size_t(FMe)];
  // Only the host nudges: a host that heeded nudges could be kept spinning by its player.
  std::atomic<uint32_t>& Nudged = FBlock->Nudged[size_t(FMe)];
  const bool Heeds = FMe == TSide::Player;
  std::optional<TClock::time_point> NudgedAt;
  TSpinEnd NudgeEnd = TSpinEnd::Caught;
  while (!Ours()) {
    if (Heeds && Nudged.exchange(0, std::memory_order_seq_cst)) {
      NudgedAt = TClock::now();
      NudgeEnd = SpinForCall(*NudgedAt, FSpins[size_t(TWaitKind::Nudged)].Length());
      continue;
    }
    const TClock::time_point Now = TClock::now();
    if (Deadline && Now >= *Deadline) return TWaitResult::Late;
    if (StillRunning && !StillRunning()) return Ours() ? TWaitResult::Ours : TWaitResult::Stopped;
    std::chrono::nanoseconds Nap = StillRunning ? CheckEvery : std::chrono::seconds(1);
    if (Deadline) Nap = std::min<std::chrono::nanoseconds>(Nap, *Deadline - Now);
    Sleeping.store(1, std::memory_order_seq_cst);
    // Looked at again after saying so, so that a Pass or a Nudge in between is not missed.
    const uint32_t Seen = FBlock->Owner.load(std::memory_order_seq_cst);
    if (Seen != uint32_t(FMe) && !(Heeds && Nudged.load(std::memory_order_seq_cst)))
      FutexWait(FBlock->Owner, Seen, Nap);
    Sleeping.store(0, std::memory_order_relaxed);
    // Woken where the scheduler chose: the other side's spin looks where this side now runs.
    PublishCpu();
  }
  // A nudge that came while this side was asleep anyway was for the call it now has.
  if (Heeds) Nudged.store(0, std::memory_order_relaxed);
  if (NudgedAt)
    FSpins[size_t(TWaitKind::Nudged)].Fit(NudgeEnd, SinceUnlessCaught(NudgeEnd, *NudgedAt));
  return TWaitResult::Ours;
}
