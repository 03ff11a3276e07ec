// Handing an open descriptor to another process over a Unix socket.
#pragma once

// False when it could not be sent.
bool SendDescriptor(int Socket, int Descriptor);
// The descriptor received (closed on exec), or -1 when the socket was closed or held none.
int ReceiveDescriptor(int Socket);
