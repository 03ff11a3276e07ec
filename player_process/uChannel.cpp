#include "player_process/uChannel.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>
#include <new>

namespace {

using TClock = std::chrono::steady_clock;

// How long a waiting side spins before it sleeps: long enough to cover a round trip and the
// host's work on one request, short enough not to burn a core while a player thinks.
constexpr auto SpinTime = std::chrono::microseconds(20);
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

}  // namespace

void TChannel::Prepare(TChannelBlock* Block) {
  new (Block) TChannelBlock{};
  Block->Owner.store(uint32_t(TSide::Player));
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

void TChannel::Pass() {
  FBlock->Owner.store(uint32_t(Other()), std::memory_order_seq_cst);
  if (FBlock->Sleeping[size_t(Other())].load(std::memory_order_seq_cst)) FutexWake(FBlock->Owner);
}

TWaitResult TChannel::Wait(std::optional<TClock::time_point> Deadline,
                           const std::function<bool()>& StillRunning) {
  const TClock::time_point SpinEnd = TClock::now() + SpinTime;
  for (uint32_t Spins = 0; !Ours(); ++Spins) {
    Relax();
    if (Spins % 64 == 63 && TClock::now() >= SpinEnd) break;
  }
  std::atomic<uint32_t>& Sleeping = FBlock->Sleeping[size_t(FMe)];
  while (!Ours()) {
    const TClock::time_point Now = TClock::now();
    if (Deadline && Now >= *Deadline) return TWaitResult::Late;
    if (StillRunning && !StillRunning()) return Ours() ? TWaitResult::Ours : TWaitResult::Stopped;
    std::chrono::nanoseconds Nap = StillRunning ? CheckEvery : std::chrono::seconds(1);
    if (Deadline) Nap = std::min<std::chrono::nanoseconds>(Nap, *Deadline - Now);
    Sleeping.store(1, std::memory_order_seq_cst);
    // Looked at again after saying so, so that a Pass in between is not missed.
    const uint32_t Seen = FBlock->Owner.load(std::memory_order_seq_cst);
    if (Seen != uint32_t(FMe)) FutexWait(FBlock->Owner, Seen, Nap);
    Sleeping.store(0, std::memory_order_relaxed);
  }
  return TWaitResult::Ours;
}
