#include "player_process/uChannel.h"

#include <linux/futex.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>
#include <new>

namespace {

using TClock = std::chrono::steady_clock;

// How long a waiting host spins before it sleeps: far longer than a wake-up takes on a virtual
// machine (26 to 56 us, and milliseconds on a machine with more work than CPUs), so that a player
// that thinks briefly between two calls, or was put off its CPU for a while, finds it awake.
// Once one side sleeps between every two calls, each call costs two wake-ups; on a busy machine
// that can stretch a turn of a few hundred calls to seconds.
constexpr auto HostSpin = std::chrono::milliseconds(1);
// How long a waiting player spins for an answer from a host that was awake: a few round trips.
// What it spins counts against its budget, so it is short; a host that does not answer by then
// has lost its CPU, and the player sleeps.
constexpr auto PlayerSpin = std::chrono::microseconds(5);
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
    : FBlock(Block), FMe(Me), FOneCpu(MayRunOnOneCpuOnly()) {}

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

bool TChannel::SpinFor(std::chrono::nanoseconds Span) const {
  if (Span <= std::chrono::nanoseconds::zero()) return Ours();
  bool Shared = SharesCpu();
  const TClock::time_point End = TClock::now() + Span;
  for (uint32_t Spins = 0; !Ours(); ++Spins) {
    // Every few microseconds the CPU is offered to whatever else waits for it, so that on a
    // machine with more work than CPUs a spinning side does not keep the other side out.
    if (Shared || Spins % 256 == 255)
      sched_yield();
    else
      Relax();
    if (!Shared && Spins % 64 != 63) continue;
    if (TClock::now() >= End) return false;
    // The other side may have been woken onto this CPU, or this side moved onto its CPU.
    Shared = SharesCpu();
  }
  return true;
}

void TChannel::SpinForCall(std::chrono::nanoseconds Span) const {
  // Where both sides may use other CPUs, yielding keeps this side runnable, so that the
  // scheduler can move one of them away; where they may not, the host has the other team's
  // turn to play on this CPU first, and a side that yields only takes that from it.
  if (!(FOneCpu && SharesCpu())) SpinFor(Span);
}

TWaitResult TChannel::Wait(std::optional<TClock::time_point> Deadline,
                           const std::function<bool()>& StillRunning) {
  if (FMe == TSide::Host) {
    SpinFor(HostSpin);
  } else {
    SpinForCall(CallSpin);
    // A nudge is for a side that sleeps; one that came while this side spun is spent.
    FBlock->Nudged[size_t(FMe)].store(0, std::memory_order_seq_cst);
  }
  return Sleep(Deadline, StillRunning);
}

void TChannel::AwaitAnswer() {
  if (!FWokeOther) SpinFor(PlayerSpin);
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
  while (!Ours()) {
    if (Heeds && Nudged.exchange(0, std::memory_order_seq_cst)) {
      SpinForCall(CallSpin);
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
  return TWaitResult::Ours;
}
