// The transport between the host and a player's process: one block of shared memory holding one
// message, and a word that says which side owns it. The side that owns the message reads it,
// writes the next one and passes it over; the other side waits for it.
//
// Why shared memory and a futex: a match makes hundreds of thousands of calls, each a short
// question that waits for its answer, so the cost of one round trip decides the speed of a match.
// A pipe costs a write, a read and a wake-up in the kernel each way; here a message is written
// in place and the owner word flips, so while both sides run, a round trip needs no system call
// at all. A sleeping side is woken only when it said that it sleeps.
//
// How a side waits decides both the speed and the fairness of the budgets, which count the
// player's processor time. Each side says on which CPU it handed over: a side that would wait on
// the CPU the other side needs yields it to the other side when that side is about to answer,
// and sleeps at once when it waits for its next call. On different CPUs the host, and a player
// between two calls, spin longer than a wake-up takes, so that the other side finds them awake;
// within a call the player spins only briefly for an answer, and not at all when its request had
// to wake the host, so that its own waiting costs its budget next to nothing. The next team's
// player is woken while the other team plays its turn, so that its own turn does not begin with
// a wake-up.
//
// Those longer spins pay only while the message comes within them and the CPU they take is one
// nobody else wants. So each is fitted to its kind of wait (TSpinLength): it starts at its full
// length, halves when a wait outlasted that, and is whole again once a spin caught its message or
// a full one would have; a player whose opponent thinks for milliseconds spins a sixty-fourth
// of it. And a spin ends, and its side sleeps, as soon as it finds that other work kept it off
// its CPU for longer than a yield takes: on a machine with more runnable work than CPUs the
// scheduler runs that work on the spinner's CPU, and a wake-up costs less than the spin.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include "player_process/uBoundaryRequests.h"
#include "player_process/uCarriedAnswers.h"
#include "player_process/uPlayerSeat.h"
#include "player_process/uSpinLength.h"

enum class TSide : uint32_t { Host = 1, Player = 2 };

enum class TMessageKind : uint32_t {
  Loaded,       // player: the library was loaded (or could not be), with what it exports
  Call,         // host: call an entry point
  Request,      // player: a call on a lent object or on "GetUnits"
  Answer,       // host: its answer
  Returned,     // player: the entry point returned
  Threw,        // player: the entry point raised; Text says what
  OutOfMemory,  // player: an allocation failed at the memory limit
};

// What the player's process found in the library.
enum TExportFlags : uint32_t {
  exProceed = 1,
  exPlace = 2,
  exInitialize = 4,
  exFinalize = 8,
  exReleaseVersion = 16,  // "GetReleaseVersion" is exported; Version holds its answer
};

struct TMessage {
  TMessageKind Kind;
  // Call
  TEntry Entry;
  int32_t Team;
  std::array<THandle, 3> Arguments;  // PlaceUnits: own list, 0, field; Proceed2: own, enemy, field
  // Request and Answer
  TRequest Request;
  TAnswer Answer;
  // Loaded
  int32_t LoadedOk;  // 1 when the library was loaded
  uint32_t Exports;  // TExportFlags
  int32_t Version;
  // Loaded (why not), Threw
  std::array<char, 1024> Text;
};

static_assert(std::is_trivially_copyable_v<TMessage>);

struct TChannelBlock {
  alignas(64) std::atomic<uint32_t> Owner;
  alignas(64) std::array<std::atomic<uint32_t>, 3> Sleeping;  // by TSide
  std::array<std::atomic<int32_t>, 3> Cpu;      // by TSide: where it last handed over; -1 unknown
  std::array<std::atomic<uint32_t>, 3> Nudged;  // by TSide: its message comes soon
  alignas(64) TMessage Message;
  // Written by the host with a call and with a command's answer, read by the player's side then.
  alignas(64) TCarriedAnswers Carried;
};

static_assert(std::atomic<uint32_t>::is_always_lock_free,
              "the owner word is shared between processes");

enum class TWaitResult { Ours, Late, Stopped };

class TChannel {
 public:
  // How long at most a player spins for its next call, once after its call returned and once more
  // when it is woken ahead of the call: about another team's turn, and many wake-ups, so that a
  // turn that takes longer pays one wake-up, little beside it. It is outside every budget, but
  // within the limit of its process's processor time.
  static constexpr std::chrono::microseconds CallSpin{500};

  // The block must stay mapped as long as the channel is used. The host prepares it; the
  // player's process owns it first, to report what it loaded.
  TChannel(TChannelBlock* Block, TSide Me);
  static void Prepare(TChannelBlock* Block);

  // The message, to be read and written only while this side owns it.
  TMessage& Message() { return FBlock->Message; }
  // The answers carried with the message, under the same rule.
  TCarriedAnswers& Carried() { return FBlock->Carried; }
  // Copies the message out: what the other side wrote can change no more once it is copied.
  TMessage Received() const;

  // Hands the message to the other side.
  void Pass();
  // Tells the other side, while this side owns the message, that it comes soon: a sleeping
  // other side wakes and spins for it, so that the wake-up is paid before the message comes.
  void Nudge();
  // Waits until the message is ours. Without a deadline it waits for ever. StillRunning, when
  // given, is asked every few milliseconds while asleep; false stops the wait. On the host's side
  // this waits for what the player's call says next; on the player's side for its next call.
  TWaitResult Wait(std::optional<std::chrono::steady_clock::time_point> Deadline = std::nullopt,
                   const std::function<bool()>& StillRunning = {});
  // The player's side, within a call: waits for the answer to the request it passed.
  void AwaitAnswer();
  // The player's side, after a call that no other follows: waits for what comes, the end of the
  // match, without spinning for it.
  void Rest();

 private:
  TSide Other() const { return FMe == TSide::Host ? TSide::Player : TSide::Host; }
  bool Ours() const;
  // Says on which CPU this side runs now.
  void PublishCpu();
  // Whether the other side handed over last on the CPU this side runs on.
  bool SharesCpu() const;
  // Spins from Start, or yields the CPU when the other side handed over on this one, until the
  // message is ours, Span has passed, or other work kept this side off its CPU.
  TSpinEnd SpinFor(std::chrono::steady_clock::time_point Start,
                   std::chrono::nanoseconds Span) const;
  // Spins for a call that is to come, yielding the CPU the other side needs; where it has no
  // other CPU, it does not wait on that one at all.
  TSpinEnd SpinForCall(std::chrono::steady_clock::time_point Start,
                       std::chrono::nanoseconds Span) const;
  // Sleeps until the message is ours, as Wait says.
  TWaitResult Sleep(std::optional<std::chrono::steady_clock::time_point> Deadline,
                    const std::function<bool()>& StillRunning);

  TChannelBlock* FBlock;
  TSide FMe;
  bool FOneCpu;             // this side may run on one CPU only, as under taskset -c 0
  bool FWokeOther = false;  // the last Pass had to wake the other side
  bool FAnswered = false;   // the last Pass handed over an answer
  // The kinds of wait whose spins are fitted apart: the host's for the first message of a call
  // and for the one after an answer; the player's for its next call after its return and after
  // a nudge.
  enum class TWaitKind : size_t { Called, Answered, Returned, Nudged };
  std::array<TSpinLength, 4> FSpins;
};
