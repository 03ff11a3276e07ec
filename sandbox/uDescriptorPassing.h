// Handing open descriptors to another process over a Unix socket.
#pragma once

#include <sys/types.h>

#include <cstddef>

// Size bytes of Data, and Count descriptors with them (at most MostDescriptorsPassed); false when
// it could not be sent.
bool SendWithDescriptors(int Socket, const void* Data, size_t Size, const int* Descriptors,
                         size_t Count);
// One message into Data, of at most Size bytes, and the descriptors that came with it (closed on
// exec) into Descriptors, of room for Count, which becomes how many came (more are closed). The
// message's size; 0 when the socket was closed, -1 on an error.
ssize_t ReceiveWithDescriptors(int Socket, void* Data, size_t Size, int* Descriptors,
                               size_t& Count);
inline constexpr size_t MostDescriptorsPassed = 8;

// One descriptor with one byte; false when it could not be sent.
bool SendDescriptor(int Socket, int Descriptor);
// The descriptor received (closed on exec), or -1 when the socket was closed or held none.
int ReceiveDescriptor(int Socket);
