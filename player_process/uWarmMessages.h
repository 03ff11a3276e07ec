// What the host and its warm arena-player say to each other, on a Unix socket of packets. The
// warm process first says what its probe of the sandbox found; then for each order it starts a
// player's process and answers with the process's pid.
#pragma once

#include <sys/types.h>

#include <array>
#include <cstdint>

// With the players' shared network namespace beside it, when HasNetwork.
struct TWarmHello {
  uint32_t Layers = 0;
  uint32_t HasNetwork = 0;
};

// With the descriptors of TSeatDescriptor beside it, in that order.
struct TSeatOrder {
  int64_t MemoryMiB = 0;
  int64_t CpuSeconds = 0;
  // Whether more matches follow, whose players' processes the warm process then makes ahead.
  uint32_t MoreMatches = 0;
  std::array<char, 4096> Library{};  // the player's library, as the host names it
  std::array<char, 4096> Folder{};   // the host's current folder, in which the path is meant
};
enum TSeatDescriptor : int { sdChannel, sdOutput, sdRefusals, SeatDescriptors };

struct TSeatStarted {
  pid_t Pid = -1;  // a child of the host, or -1
  int Error = 0;   // else the errno of what failed
};
