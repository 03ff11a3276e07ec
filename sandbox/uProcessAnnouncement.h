// How the host learns which process runs a player's code. With the namespaces that process is
// two below the one the host started, in a pid namespace of its own, so the host cannot know its
// pid; the kernel tells it. Once the process is in the sandbox, and before any of the player's
// code runs, it sends one byte on the socket it shares with the host; the kernel adds the
// sender's pid as the receiver sees it, which the sender cannot choose.
#pragma once

#include <sys/types.h>

#include <optional>

// A pair of Unix sockets, closed on exec: [0] for the host, which is told the sender of what it
// receives, [1] for the player's process. False, with errno set, when there is none.
bool AnnouncingPair(int (&Pair)[2]);
// In the player's process: says on Socket that it is the one. False when it could not.
bool AnnounceProcess(int Socket);
// The pid of the process that announced itself on Socket, as this process sees it; nothing when
// the other end was closed first. It waits for as long as that takes; later messages on Socket
// come without the sender's credentials.
std::optional<pid_t> AnnouncedProcess(int Socket);
