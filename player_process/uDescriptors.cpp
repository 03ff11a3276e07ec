#include "player_process/uDescriptors.h"

#include <fcntl.h>
#include <unistd.h>

namespace {

// Descriptors below this are the child's standard streams, its channel and its sandbox's socket.
constexpr int FirstFreeDescriptor = 10;

}  // namespace

int RaisedDescriptor(int Descriptor) {
  if (Descriptor < 0) return Descriptor;
  const int Moved = fcntl(Descriptor, F_DUPFD_CLOEXEC, FirstFreeDescriptor);
  close(Descriptor);
  return Moved;
}
