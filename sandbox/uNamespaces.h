// The namespaces of a player's process, and the processes that hold them: the caller stays
// outside and passes on how the player ended; the first process inside is the pid namespace's
// init, made in all its new namespaces at once and given its ids by the caller, which waits for
// the player; the player is its only child.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "sandbox/uFileView.h"

// Enters new user, pid, mount, IPC, UTS and network namespaces and the view of the files, and
// returns in the player's process, which still holds its namespace's capabilities. Network, when
// not -1, is a descriptor of the players' shared network namespace (see MakeSharedNetwork), which
// the process joins instead of making a network namespace of its own; its user namespace is then
// made within the one that owns that network. It runs as the caller's ids; when those are root's,
// as root of the namespace, which is root outside too, so that the view can show files that only
// root reaches, and which must become Nobody (also mapped) before the player's code runs. In the
// caller's process, and in the init process, it never returns. What failed, else empty.
std::string EnterNamespaces(const std::vector<std::filesystem::path>& Shown, long TmpMiB,
                            int Network);
// The same but for the files shown: it returns in the player's process in the view, entered
// ahead (EnterStagedView), where ShowInNamespaces later shows them by copies (ShowCopies).
std::string EnterNamespacesAhead(long TmpMiB, int Network);
std::string ShowInNamespaces(const std::vector<TShownFile>& Copied,
                             const std::filesystem::path& Here);
// Who a player runs as when the host is root: an id that owns nothing.
inline constexpr unsigned Nobody = 65534;
// As Network: stay in the caller's network namespace. Only a probe does, which tries the others
// while the shared network namespace is made.
inline constexpr int CallersNetwork = -2;

// The empty network namespace that every player's process joins, made once: a new one for each
// would cost each start a millisecond. Players cannot make sockets, so sharing it gives them no
// way to each other. Run in a process of its own, with one thread, this makes it in a user
// namespace of its own (that maps the process's ids; root's and nobody's for root) and sends a
// descriptor of it on Socket; the descriptor keeps it. What failed, else empty.
std::string MakeSharedNetwork(int Socket);
