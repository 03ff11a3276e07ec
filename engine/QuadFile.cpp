#include "engine/QuadFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// Closes the descriptor however the read ends.
class TDescriptor {
 public:
  explicit TDescriptor(int Fd) : FFd(Fd) {}
  ~TDescriptor() {
    if (FFd >= 0) close(FFd);
  }
  TDescriptor(const TDescriptor&) = delete;
  TDescriptor& operator=(const TDescriptor&) = delete;
  int Get() const { return FFd; }

 private:
  int FFd;
};

bool Fail(std::string& Bytes, std::string& Reason, std::string Why) {
  Bytes.clear();
  Reason = std::move(Why);
  return false;
}

}  // namespace

bool ReadRegularFile(const char* Filename, size_t MaxBytes, std::string& Bytes,
                     std::string& Reason) {
  if (!Filename || !*Filename) return Fail(Bytes, Reason, "no file name");
  // O_NONBLOCK makes the open of a FIFO without a writer return at once; fstat then refuses it.
  const TDescriptor File(open(Filename, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (File.Get() < 0) return Fail(Bytes, Reason, std::strerror(errno));
  struct stat Status;
  if (fstat(File.Get(), &Status) != 0) return Fail(Bytes, Reason, std::strerror(errno));
  if (!S_ISREG(Status.st_mode)) return Fail(Bytes, Reason, "not a regular file");
  if (static_cast<unsigned long long>(Status.st_size) > MaxBytes)
    return Fail(Bytes, Reason, "larger than " + std::to_string(MaxBytes >> 20) + " MiB");
  Bytes.resize(static_cast<size_t>(Status.st_size));
  size_t Done = 0;
  while (Done < Bytes.size()) {
    const ssize_t Read = read(File.Get(), Bytes.data() + Done, Bytes.size() - Done);
    if (Read < 0 && errno == EINTR) continue;
    if (Read < 0) return Fail(Bytes, Reason, std::strerror(errno));
    if (Read == 0) break;  // the file shrank while it was read: what was there is what it holds
    Done += static_cast<size_t>(Read);
  }
  Bytes.resize(Done);
  Reason.clear();
  return true;
}
