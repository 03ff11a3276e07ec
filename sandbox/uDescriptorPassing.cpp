/*
 * Carries open descriptors beside ordinary bytes in one socket message, as SCM_RIGHTS control
 * data. Both directions build the same message object over the caller's buffer: the sender fills
 * its control room before sendmsg, the receiver walks it after recvmsg. The single-descriptor pair
 * rests on these two and checks that exactly one byte and one descriptor arrived.
 */
#include "sandbox/uDescriptorPassing.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// A message's data and room for descriptors beside it.
struct TDescriptorMessage {
  iovec Data;
  alignas(cmsghdr) char Control[CMSG_SPACE(sizeof(int) * MostDescriptorsPassed)]{};
  msghdr Header{};

  TDescriptorMessage(void* Bytes, size_t Size, size_t Descriptors) : Data{Bytes, Size} {
    Header.msg_iov = &Data;
    Header.msg_iovlen = 1;
    if (Descriptors == 0) return;
    Header.msg_control = Control;
    Header.msg_controllen = CMSG_SPACE(sizeof(int) * Descriptors);
  }
  // Header points at this object's own Data and Control; a copy would still point into the
  // original.
  TDescriptorMessage(const TDescriptorMessage&) = delete;
  TDescriptorMessage& operator=(const TDescriptorMessage&) = delete;
};

}  // namespace

bool SendWithDescriptors(int Socket, const void* Data, size_t Size, const int* Descriptors,
                         size_t Count) {
  if (Count > MostDescriptorsPassed) return false;
  TDescriptorMessage Message(const_cast<void*>(Data), Size, Count);
  if (Count > 0) {
    cmsghdr* Header = CMSG_FIRSTHDR(&Message.Header);
    Header->cmsg_level = SOL_SOCKET;
    Header->cmsg_type = SCM_RIGHTS;
    // The length leaves out the trailing padding that CMSG_SPACE counts: for one int on 64-bit
    // Linux, 20 against 24.
    Header->cmsg_len = CMSG_LEN(sizeof(int) * Count);
    std::memcpy(CMSG_DATA(Header), Descriptors, sizeof(int) * Count);
  }
  ssize_t Sent;
  do
    Sent = sendmsg(Socket, &Message.Header, MSG_NOSIGNAL);
  while (Sent < 0 && errno == EINTR);
  return Sent == ssize_t(Size);
}

ssize_t ReceiveWithDescriptors(int Socket, void* Data, size_t Size, int* Descriptors,
                               size_t& Count) {
  TDescriptorMessage Message(Data, Size, MostDescriptorsPassed);
  ssize_t Got;
  do
    Got = recvmsg(Socket, &Message.Header, MSG_CMSG_CLOEXEC);
  while (Got < 0 && errno == EINTR);
  const size_t Room = Count;
  // Cleared before the error return, so a caller never takes its own room for descriptors
  // received.
  Count = 0;
  if (Got < 0) return Got;
  for (cmsghdr* Header = CMSG_FIRSTHDR(&Message.Header); Header;
       Header = CMSG_NXTHDR(&Message.Header, Header)) {
    if (Header->cmsg_level != SOL_SOCKET || Header->cmsg_type != SCM_RIGHTS) continue;
    // With 64-bit headers, a length of 24 less 16 leaves 8 bytes, two descriptors.
    const size_t Came = (Header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
    for (size_t I = 0; I < Came; ++I) {
      int Descriptor;
      std::memcpy(&Descriptor, CMSG_DATA(Header) + I * sizeof(int), sizeof(int));
      // Those beyond the room are already open in this process and would leak unless closed.
      if (Count < Room)
        Descriptors[Count++] = Descriptor;
      else
        close(Descriptor);
    }
  }
  return Got;
}

bool SendDescriptor(int Socket, int Descriptor) {
  // A stream socket passes descriptors only along with at least one byte of data.
  const char Byte = 0;
  return SendWithDescriptors(Socket, &Byte, 1, &Descriptor, 1);
}

int ReceiveDescriptor(int Socket) {
  char Byte;
  int Descriptor = -1;
  size_t Count = 1;
  if (ReceiveWithDescriptors(Socket, &Byte, 1, &Descriptor, Count) != 1 || Count != 1) {
    // A descriptor that came without its byte is closed, since the caller only learns -1.
    if (Count == 1) close(Descriptor);
    return -1;
  }
  return Descriptor;
}
