#include "sandbox/uDescriptorPassing.h"

#include <sys/socket.h>

#include <cerrno>
#include <cstring>

namespace {

union TControl {
  char Buffer[CMSG_SPACE(sizeof(int))];
  cmsghdr Align;
};

}  // namespace

bool SendDescriptor(int Socket, int Descriptor) {
  char Byte = 0;
  iovec Data{&Byte, 1};
  TControl Control{};
  msghdr Message{};
  Message.msg_iov = &Data;
  Message.msg_iovlen = 1;
  Message.msg_control = Control.Buffer;
  Message.msg_controllen = sizeof Control.Buffer;
  cmsghdr* Header = CMSG_FIRSTHDR(&Message);
  Header->cmsg_level = SOL_SOCKET;
  Header->cmsg_type = SCM_RIGHTS;
  Header->cmsg_len = CMSG_LEN(sizeof(int));
  std::memcpy(CMSG_DATA(Header), &Descriptor, sizeof(int));
  ssize_t Sent;
  do
    Sent = sendmsg(Socket, &Message, MSG_NOSIGNAL);
  while (Sent < 0 && errno == EINTR);
  return Sent == 1;
}

int ReceiveDescriptor(int Socket) {
  char Byte = 0;
  iovec Data{&Byte, 1};
  TControl Control{};
  msghdr Message{};
  Message.msg_iov = &Data;
  Message.msg_iovlen = 1;
  Message.msg_control = Control.Buffer;
  Message.msg_controllen = sizeof Control.Buffer;
  ssize_t Got;
  do
    Got = recvmsg(Socket, &Message, MSG_CMSG_CLOEXEC);
  while (Got < 0 && errno == EINTR);
  if (Got != 1) return -1;
  for (cmsghdr* Header = CMSG_FIRSTHDR(&Message); Header; Header = CMSG_NXTHDR(&Message, Header))
    if (Header->cmsg_level == SOL_SOCKET && Header->cmsg_type == SCM_RIGHTS &&
        Header->cmsg_len == CMSG_LEN(sizeof(int))) {
      int Descriptor;
      std::memcpy(&Descriptor, CMSG_DATA(Header), sizeof(int));
      return Descriptor;
    }
  return -1;
}
