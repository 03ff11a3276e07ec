#include "sandbox/uDescriptorPassing.h"

#include <sys/socket.h>

#include <cerrno>
#include <cstring>

namespace {

// One byte of data, which a descriptor must travel with, and room for one descriptor beside it.
struct TDescriptorMessage {
  char Byte = 0;
  iovec Data{&Byte, 1};
  alignas(cmsghdr) char Control[CMSG_SPACE(sizeof(int))]{};
  msghdr Header{};

  TDescriptorMessage() {
    Header.msg_iov = &Data;
    Header.msg_iovlen = 1;
    Header.msg_control = Control;
    Header.msg_controllen = sizeof Control;
  }
  TDescriptorMessage(const TDescriptorMessage&) = delete;
  TDescriptorMessage& operator=(const TDescriptorMessage&) = delete;
};

}  // namespace

bool SendDescriptor(int Socket, int Descriptor) {
  TDescriptorMessage Message;
  cmsghdr* Header = CMSG_FIRSTHDR(&Message.Header);
  Header->cmsg_level = SOL_SOCKET;
  Header->cmsg_type = SCM_RIGHTS;
  Header->cmsg_len = CMSG_LEN(sizeof(int));
  std::memcpy(CMSG_DATA(Header), &Descriptor, sizeof(int));
  ssize_t Sent;
  do
    Sent = sendmsg(Socket, &Message.Header, MSG_NOSIGNAL);
  while (Sent < 0 && errno == EINTR);
  return Sent == 1;
}

int ReceiveDescriptor(int Socket) {
  TDescriptorMessage Message;
  ssize_t Got;
  do
    Got = recvmsg(Socket, &Message.Header, MSG_CMSG_CLOEXEC);
  while (Got < 0 && errno == EINTR);
  if (Got != 1) return -1;
  for (cmsghdr* Header = CMSG_FIRSTHDR(&Message.Header); Header;
       Header = CMSG_NXTHDR(&Message.Header, Header))
    if (Header->cmsg_level == SOL_SOCKET && Header->cmsg_type == SCM_RIGHTS &&
        Header->cmsg_len == CMSG_LEN(sizeof(int))) {
      int Descriptor;
      std::memcpy(&Descriptor, CMSG_DATA(Header), sizeof(int));
      return Descriptor;
    }
  return -1;
}
