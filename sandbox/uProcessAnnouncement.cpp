/*
 * Passes one message with the sender's credentials over a Unix socket pair. The host's end asks
 * for credentials from the start, the process sends a single byte, and the host reads the pid from
 * the control data. That receive then switches credentials off, so the announcement has to come
 * first on the socket.
 */
#include "sandbox/uProcessAnnouncement.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

bool AnnouncingPair(int (&Pair)[2]) {
  if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, Pair) != 0) return false;
  // Set before the other end can send, so that the first message already says who sent it.
  const int On = 1;
  if (setsockopt(Pair[0], SOL_SOCKET, SO_PASSCRED, &On, sizeof On) == 0) return true;
  // close may overwrite errno, which the caller reads.
  const int Error = errno;
  close(Pair[0]);
  close(Pair[1]);
  errno = Error;
  return false;
}

bool AnnounceProcess(int Socket) {
  const char Byte = 0;
  ssize_t Sent;
  do
    Sent = send(Socket, &Byte, 1, MSG_NOSIGNAL);
  while (Sent < 0 && errno == EINTR);
  return Sent == 1;
}

std::optional<pid_t> AnnouncedProcess(int Socket) {
  char Byte;
  iovec Data{&Byte, 1};
  alignas(cmsghdr) char Control[CMSG_SPACE(sizeof(ucred))]{};
  msghdr Header{};
  Header.msg_iov = &Data;
  Header.msg_iovlen = 1;
  Header.msg_control = Control;
  Header.msg_controllen = sizeof Control;
  ssize_t Got;
  do
    Got = recvmsg(Socket, &Header, 0);
  while (Got < 0 && errno == EINTR);
  // Later messages carry descriptors, for which credentials would take the room.
  const int Off = 0;
  setsockopt(Socket, SOL_SOCKET, SO_PASSCRED, &Off, sizeof Off);
  // Zero bytes mean the other end closed unannounced.
  if (Got != 1) return std::nullopt;
  for (cmsghdr* Part = CMSG_FIRSTHDR(&Header); Part; Part = CMSG_NXTHDR(&Header, Part))
    if (Part->cmsg_level == SOL_SOCKET && Part->cmsg_type == SCM_CREDENTIALS &&
        Part->cmsg_len == CMSG_LEN(sizeof(ucred))) {
      ucred Sender;
      std::memcpy(&Sender, CMSG_DATA(Part), sizeof Sender);
      // The kernel reports pid 0 for a sender that has no pid in the receiver's namespace.
      if (Sender.pid > 0) return Sender.pid;
    }
  return std::nullopt;
}
