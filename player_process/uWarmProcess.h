// The warm arena-player on the host's side: one process, started and linked once, which makes
// the process of every player the host seats, match after match (player_process/uWarmLoop.h). It
// probes the sandbox when it starts, so its answer also says which layers the machine offers. A
// program that plays many matches keeps one for its whole run: the one WarmProcessFor gives is
// kept until the program ends; one made by the program lives as long as the object.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/uProcessStart.h"
#include "player_process/uWarmMessages.h"

// What the process of one player is started with.
struct TPlayerStart {
  std::filesystem::path Library;
  int64_t MemoryMiB = 1024;
  int64_t CpuSeconds = 3600;
  // Ours, handed to the new process (and kept open here): the channel's memory, the pipe its
  // output and errors go to, and its end of the socket its sandbox talks to the host on.
  int Channel = -1, Output = -1, Refusals = -1;
};

class TWarmProcess {
 public:
  // Starts Helper (arena-player) warm, whose probe then runs while the caller goes on. Every
  // process it starts dies with the thread that made this object, as the warm process does.
  explicit TWarmProcess(std::filesystem::path Helper);
  // Closes the warm process's socket, on which it ends, and reaps it.
  ~TWarmProcess();
  TWarmProcess(const TWarmProcess&) = delete;
  TWarmProcess& operator=(const TWarmProcess&) = delete;

  const std::filesystem::path& Helper() const { return FHelper; }
  // The sandbox's layers on this machine, as the probe found them; waits for it the first time.
  // Without a warm process, those that need no probe.
  uint32_t Layers();
  // The players' shared network namespace, for a process that enters the sandbox by itself (a
  // protocol player's): a descriptor kept here, closed on exec; -1 when there is none.
  int Network();
  // Starts the process of each player, a child of this process; in it, the player enters its
  // sandbox and loads its library. All the orders go out before the first answer is awaited, so
  // that the warm process wakes once for a whole match. Orders the warm process did not answer
  // (it had died) are sent once more to a new one. The answers are in the order of Players.
  std::vector<TStartedProcess> Start(const std::vector<TPlayerStart>& Players);
  // Says that the program plays match after match: the warm process then makes the players'
  // processes of the next match while one is played. Otherwise it makes only those of the first.
  void ExpectMoreMatches() { FMoreMatches = true; }

 private:
  void Launch();
  void AwaitHello();
  void Finish();
  // Sends each order that has no answer yet, then takes their answers, which come in the order
  // sent; false when one of them got none.
  bool Send(const std::vector<TSeatOrder>& Orders, const std::vector<TPlayerStart>& Players,
            std::vector<std::optional<TStartedProcess>>& Answers);
  bool SendOrder(const TSeatOrder& Order, const TPlayerStart& Player);
  std::optional<TStartedProcess> Answer();

  std::filesystem::path FHelper;
  std::mutex FLock;
  pid_t FPid = -1;
  int FSocket = -1;
  int FStartError = 0;  // why the warm process could not be started
  std::optional<TWarmHello> FHello;
  bool FSaid = false;  // whether the missing layers have been said
  int FNetwork = -1;
  std::atomic<bool> FMoreMatches = false;
};

// The program's own warm process for Helper, started on the first call and kept to the end.
TWarmProcess& WarmProcessFor(const std::filesystem::path& Helper);
