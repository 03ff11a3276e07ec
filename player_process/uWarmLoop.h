// The warm arena-player's own work: it probes the sandbox, tells the host what it found, then
// starts a player's process for each order the host sends, until the host closes its socket.
// Each player's process is a copy of this one made by a bare fork, as a child of the host, ahead
// of its order (two for the first match, and when the host plays more, four for the next two
// while one is played). It enters its own namespaces and the view of the system's files before the
// order comes, which needs nothing of the player; once it has come, the copy of its library
// (opened here, in the host's namespaces), its limits and filter, and only then loads its
// library, so that its statics are fresh. An order whose library the copy cannot show is played
// by a process made for it, which enters its whole sandbox after the order. The warm process itself
// keeps nothing of any order: it closes what came with one and forgets its words before it reads
// the next, so that no player's process can learn from it anything of another's.
#pragma once

#include <cstdint>

#include "player_process/uWarmMessages.h"
#include "sandbox/uSyscallFilter.h"

// The descriptors of a player's process: its standard streams (its input /dev/null, its output
// and errors the pipe the host reads), then these.
enum TPlayerDescriptor : int {
  pdChannel = 3,
  pdRefusals = 4,
  pdNetwork = 5,  // when the probe made the players' shared network namespace
  pdLibrary = 6,  // the library open for reading, in a process that entered its sandbox ahead
};

// What the warm process found and made once, for every player's process it starts.
struct TWarmFindings {
  uint32_t Layers = 0;   // the sandbox's layers, as the probe found them
  bool Network = false;  // whether the probe made the shared network, there as pdNetwork
  const TCompiledFilter* Filter = nullptr;  // the system-call filter; none where it failed
  // The process entered its sandbox ahead (EnterSandboxAhead), its view included: its library
  // is open at pdLibrary, and the order's library and folder are resolved (uLibraryForView.h).
  bool EnteredAhead = false;
};

// Plays Order in a player's process, its descriptors in place; its exit status.
using TPlayOrder = int (*)(const TSeatOrder& Order, const TWarmFindings& Found);

// Serves the host on Socket, the warm process's only work; never returns.
[[noreturn]] void ServeWarm(int Socket, TPlayOrder Play);
