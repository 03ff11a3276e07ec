/*
 * Keeps one helper process running on the host's side and has it start players' processes on
 * request, over a Unix socket of packets. Launch makes the socket and the process, AwaitHello
 * takes its first packet, and Start then sends a batch of orders and matches the answers to them
 * by position. FLock guards the process, its socket and what it reported, and is held for a whole
 * exchange, so that answers to two callers cannot mix. A socket of -1 means that there is no
 * process to talk to, and FStartError then holds the reason.
 */
#include "player_process/uWarmProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <vector>

#include "base/uSanitizers.h"
#include "sandbox/uDescriptorPassing.h"
#include "sandbox/uRefusalRecord.h"
#include "sandbox/uSandboxLevel.h"

extern char** environ;

namespace {

// Adds Options to the environment's Name (ASAN_OPTIONS, ...), after what it holds already.
[[maybe_unused]] void AppendOptions(std::vector<std::string>& Environment, const std::string& Name,
                                    const std::string& Options) {
  // The equals sign keeps a longer name that begins alike from matching. With
  // ASAN_OPTIONS=verbosity=1 in place, the entry becomes ASAN_OPTIONS=verbosity=1:handle_segv=0
  // and so on; the sanitizers take the last value of a repeated option, so ours prevail.
  const std::string Prefix = Name + "=";
  for (std::string& Entry : Environment)
    if (Entry.starts_with(Prefix)) {
      Entry += ":" + Options;
      return;
    }
  Environment.push_back(Prefix + Options);
}

// The players' processes keep the sanitizers' own signal handling and leak check out of the
// player's way: a player's crash then ends its process as it would without them, and the
// sandbox's refusal of new processes does not make the leak check fail.
std::vector<std::string> PlayersEnvironment() {
  std::vector<std::string> Environment;
  for (char** Entry = environ; *Entry; ++Entry)
    Environment.emplace_back(*Entry);
  const std::string Signals =
      "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0";
  if (UnderAddressSanitizer)
    AppendOptions(Environment, "ASAN_OPTIONS",
                  Signals + ":detect_leaks=0:allocator_may_return_null=1");
  // The sandbox forks the player's process from one that has the sanitizer's own thread.
  if (UnderThreadSanitizer)
    AppendOptions(Environment, "TSAN_OPTIONS", Signals + ":die_after_fork=0");
  return Environment;
}

// The warm process's descriptor of its socket.
constexpr int WarmSocket = 3;

// Copies Text into Field; false when it does not fit.
template <size_t Size>
bool Put(std::array<char, Size>& Field, const std::string& Text) {
  // The terminator needs a byte too: a field of 4096 holds at most 4095 characters. The warm
  // process refuses an order whose field does not end in a null byte.
  if (Text.size() >= Size) return false;
  std::memcpy(Field.data(), Text.c_str(), Text.size() + 1);
  return true;
}

// The order that starts Player; false when its paths do not fit.
bool Fill(TSeatOrder& Order, const TPlayerStart& Player, bool MoreMatches) {
  Order.MemoryMiB = Player.MemoryMiB;
  Order.CpuSeconds = Player.CpuSeconds;
  Order.MoreMatches = MoreMatches ? 1 : 0;
  std::error_code Error;
  // Where the current folder cannot be read, current_path gives an empty path. That still fits,
  // and the player's process then skips its chdir.
  return Put(Order.Library, Player.Library.string()) &&
         Put(Order.Folder, std::filesystem::current_path(Error).string());
}

}  // namespace

TWarmProcess::TWarmProcess(std::filesystem::path Helper) : FHelper(std::move(Helper)) {
  const std::lock_guard<std::mutex> Hold(FLock);
  Launch();
}

// No other thread may still be using the object, since Finish runs here without the lock. The
// network's descriptor is closed here and not in Finish, so it outlives the warm process that sent
// it.
TWarmProcess::~TWarmProcess() {
  Finish();
  if (FNetwork >= 0) close(FNetwork);
}

// Expects no process or socket to be held, since it overwrites both. A failure is left in
// FStartError, with FSocket still -1.
void TWarmProcess::Launch() {
  int Pair[2];
  if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, Pair) != 0) {
    FStartError = errno;
    return;
  }
  TProcessStart Program(FHelper, {FHelper.string(), "--warm", std::to_string(WarmSocket)});
  Program.Environment = PlayersEnvironment();
  // Its errors are ours: what it says goes where the host's own words go.
  const int Null = open("/dev/null", O_RDWR | O_CLOEXEC);
  if (Null >= 0) Program.Descriptors = {{Null, STDIN_FILENO}, {Null, STDOUT_FILENO}};
  Program.Descriptors.push_back({Pair[1], WarmSocket});
  const TStartedProcess Started = StartProcess(Program);
  // Our copy of the helper's end must go: while it stayed open, the helper's death would not close
  // the connection, and Answer, which has no time limit, could wait forever.
  close(Pair[1]);
  if (Null >= 0) close(Null);
  if (Started.Pid < 0) {
    close(Pair[0]);
    FStartError = Started.Error;
    return;
  }
  FPid = Started.Pid;
  FSocket = Pair[0];
  FStartError = 0;
}

void TWarmProcess::Finish() {
  if (FSocket >= 0) close(FSocket);
  FSocket = -1;
  if (FPid > 0) KillAndReap(FPid);
  FPid = -1;
}

// The caller holds FLock. Silence beyond the bound, a closed socket or a packet of another size
// all end the process and leave EPIPE as the reason.
void TWarmProcess::AwaitHello() {
  if (FHello || FSocket < 0) return;
  pollfd Wait{FSocket, POLLIN, 0};
  const int Bound = int(std::chrono::milliseconds(SandboxEntryBound).count());
  int Polled;
  do
    Polled = poll(&Wait, 1, Bound);
  while (Polled < 0 && errno == EINTR);
  TWarmHello Hello;
  int Network = -1;
  // Goes in as the room for descriptors and comes out as the number received, 0 when no network
  // came.
  size_t Count = 1;
  if (Polled > 0 &&
      ReceiveWithDescriptors(FSocket, &Hello, sizeof Hello, &Network, Count) == sizeof Hello) {
    FHello = Hello;
    if (Count == 1 && FNetwork < 0)
      FNetwork = Network;
    else if (Count == 1)
      close(Network);
  } else {
    Finish();
    FStartError = EPIPE;
  }
  if (FSaid) return;
  FSaid = true;
  if (const std::string Missing =
          MissingSandboxLayers(FHello ? FHello->Layers : LayersWithoutNamespaces());
      !Missing.empty())
    std::cerr << "arena: the players' sandbox has " << Missing
              << " on this machine; players play with the other layers\n";
}

uint32_t TWarmProcess::Layers() {
  const std::lock_guard<std::mutex> Hold(FLock);
  AwaitHello();
  return FHello ? FHello->Layers : LayersWithoutNamespaces();
}

int TWarmProcess::Network() {
  const std::lock_guard<std::mutex> Hold(FLock);
  AwaitHello();
  return FNetwork;
}

bool TWarmProcess::SendOrder(const TSeatOrder& Order, const TPlayerStart& Player) {
  int Given[SeatDescriptors];
  Given[sdChannel] = Player.Channel;
  Given[sdOutput] = Player.Output;
  Given[sdRefusals] = Player.Refusals;
  return SendWithDescriptors(FSocket, &Order, sizeof Order, Given, SeatDescriptors);
}

// Nothing is returned when the socket fails or closes. A reply with pid -1 still counts as an
// answer, so that order is not sent again.
std::optional<TStartedProcess> TWarmProcess::Answer() {
  TSeatStarted Started;
  ssize_t Got;
  do
    Got = recv(FSocket, &Started, sizeof Started, 0);
  while (Got < 0 && errno == EINTR);
  if (Got != ssize_t(sizeof Started)) return std::nullopt;
  return TStartedProcess{Started.Pid, Started.Error};
}

bool TWarmProcess::Send(const std::vector<TSeatOrder>& Orders,
                        const std::vector<TPlayerStart>& Players,
                        std::vector<std::optional<TStartedProcess>>& Answers) {
  // Answers carry no index, so this keeps which order each belongs to. If the second of three
  // orders already has its answer, Sent is {0, 2}, and the two replies go to places 0 and 2.
  std::vector<size_t> Sent;
  for (size_t I = 0; I < Orders.size() && FSocket >= 0; ++I) {
    if (Answers[I]) continue;
    if (!SendOrder(Orders[I], Players[I])) break;
    Sent.push_back(I);
  }
  for (const size_t I : Sent)
    if (!(Answers[I] = Answer())) break;
  return std::all_of(Answers.begin(), Answers.end(), [](const auto& Each) { return bool(Each); });
}

std::vector<TStartedProcess> TWarmProcess::Start(const std::vector<TPlayerStart>& Players) {
  std::vector<TSeatOrder> Orders(Players.size());
  std::vector<std::optional<TStartedProcess>> Answers(Players.size());
  // A path that is too long is answered here, so Send passes over it and the other players still
  // start.
  for (size_t I = 0; I < Players.size(); ++I)
    if (!Fill(Orders[I], Players[I], FMoreMatches)) Answers[I] = TStartedProcess{-1, ENAMETOOLONG};
  const std::lock_guard<std::mutex> Hold(FLock);
  AwaitHello();
  if (!Send(Orders, Players, Answers)) {
    Finish();
    Launch();
    AwaitHello();
    Send(Orders, Players, Answers);
  }
  // A plain memset before the vector is freed could be optimised away; explicit_bzero is not.
  for (TSeatOrder& Order : Orders)
    explicit_bzero(&Order, sizeof Order);
  std::vector<TStartedProcess> Started;
  // Launch clears FStartError on success, so EPIPE stands for a process that started but gave no
  // answer.
  for (const std::optional<TStartedProcess>& Answer : Answers)
    Started.push_back(Answer.value_or(TStartedProcess{-1, FStartError ? FStartError : EPIPE}));
  return Started;
}

// Entries are not removed, so the reference stays valid after the lock is released. Paths are
// compared as written: two spellings of one file get two processes.
TWarmProcess& WarmProcessFor(const std::filesystem::path& Helper) {
  static std::mutex Lock;
  static std::map<std::filesystem::path, std::unique_ptr<TWarmProcess>> Warm;
  const std::lock_guard<std::mutex> Hold(Lock);
  std::unique_ptr<TWarmProcess>& Found = Warm[Helper];
  if (!Found) Found = std::make_unique<TWarmProcess>(Helper);
  return *Found;
}
