/*
 * Opens a file without waiting, checks its kind and size on the open descriptor, then reads it in
 * chunks up to the bound. Each failure returns at once with its reason, and the descriptor closes
 * itself.
 */
#include "base/uInputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// Closes the descriptor on every way out.
struct TDescriptor {
  int Fd;
  ~TDescriptor() {
    if (Fd >= 0) close(Fd);
  }
};

}  // namespace

std::string SizeText(size_t Bytes) {
  // Only whole multiples get the larger unit: 1048576 is "1 MiB", 1572864 is "1536 KiB", 1500 is
  // "1500 bytes".
  if (Bytes >= (size_t(1) << 20) && Bytes % (size_t(1) << 20) == 0)
    return std::to_string(Bytes >> 20) + " MiB";
  if (Bytes >= 1024 && Bytes % 1024 == 0) return std::to_string(Bytes >> 10) + " KiB";
  return std::to_string(Bytes) + " bytes";
}

std::variant<std::string, std::string> ReadInputFile(const std::filesystem::path& File,
                                                     size_t MostBytes) {
  using TResult = std::variant<std::string, std::string>;
  // Both alternatives are strings, so only the index tells them apart: 0 is content, 1 a reason.
  const auto Refused = [](std::string Reason) { return TResult(std::in_place_index<1>, Reason); };
  // O_NONBLOCK: opening a FIFO that nobody writes would wait for a writer.
  const TDescriptor Input{open(File.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
  if (Input.Fd < 0) return Refused(std::strerror(errno));
  struct stat Status {};
  // Asks the descriptor, not the path, so the file checked is the file read.
  if (fstat(Input.Fd, &Status) != 0) return Refused(std::strerror(errno));
  if (S_ISDIR(Status.st_mode)) return Refused("it is a folder");
  if (!S_ISREG(Status.st_mode)) return Refused("it is no regular file");
  if (size_t(Status.st_size) > MostBytes)
    return Refused("it is larger than " + SizeText(MostBytes));
  std::string Content;
  char Chunk[65536];
  for (;;) {
    const ssize_t Got = read(Input.Fd, Chunk, sizeof Chunk);
    // A signal that interrupts the read is no failure; the read is tried again.
    if (Got < 0 && errno == EINTR) continue;
    if (Got < 0) return Refused(std::strerror(errno));
    if (Got == 0) break;
    // A file that grows while it is read is held to the same bound.
    if (Content.size() + size_t(Got) > MostBytes)
      return Refused("it is larger than " + SizeText(MostBytes));
    Content.append(Chunk, size_t(Got));
  }
  return TResult(std::in_place_index<0>, std::move(Content));
}
