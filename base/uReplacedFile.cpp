#include "base/uReplacedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

TReplacedFile::~TReplacedFile() {
  Discard();
}

namespace {

// Whether Target must be written where it is: it exists and is no regular file, or it is a name
// for a descriptor or a device (/dev/stdout, /proc/self/fd/1) whose file a rename would miss.
bool WrittenInPlace(const std::filesystem::path& Target, int Descriptor) {
  struct stat Status {};
  if (fstat(Descriptor, &Status) != 0 || !S_ISREG(Status.st_mode)) return true;
  const std::string Absolute = std::filesystem::absolute(Target).lexically_normal().string();
  return Absolute.starts_with("/dev/") || Absolute.starts_with("/proc/");
}

}  // namespace

bool TReplacedFile::Open() {
  // A target that exists must be one that could be written in place; its content stays as it is.
  // O_NONBLOCK: a FIFO that nobody reads is refused at once instead of waited for.
  const int Probe = open(FTarget.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (Probe < 0 && errno != ENOENT) return Fail("cannot be written");
  if (Probe >= 0 && WrittenInPlace(FTarget, Probe)) {
    fcntl(Probe, F_SETFL, fcntl(Probe, F_GETFL) & ~O_NONBLOCK);
    FInPlace = true;
    FStream = fdopen(Probe, "a");
    if (!FStream) {
      close(Probe);
      return Fail("cannot be written");
    }
    return true;
  }
  if (Probe >= 0) close(Probe);
  // A link is followed: the file it names is the one replaced.
  std::error_code Error;
  if (std::filesystem::is_symlink(FTarget, Error)) {
    const std::filesystem::path Linked = std::filesystem::weakly_canonical(FTarget, Error);
    if (Error) return Fail("cannot be followed", Error.message());
    FTarget = Linked;
  }
  std::string Pattern = FTarget.string() + ".XXXXXX";
  const int Descriptor = mkstemp(Pattern.data());
  if (Descriptor < 0) return Fail("cannot make a file beside it");
  FTemporary = Pattern;
  // mkstemp makes the file for its owner alone; anything else is an ordinary file.
  if (FAccess == TAccess::Everyone) {
    const mode_t Mask = umask(0);
    umask(Mask);
    fchmod(Descriptor, 0666 & ~Mask);
  }
  FStream = fdopen(Descriptor, "w");
  if (!FStream) {
    close(Descriptor);
    Fail("cannot write beside it");
    Discard();
    return false;
  }
  return true;
}

void TReplacedFile::Write(const std::string& Text) {
  if (FFailed || !FStream) return;
  if (std::fwrite(Text.data(), 1, Text.size(), FStream) != Text.size()) Fail("writing failed");
}

bool TReplacedFile::Commit() {
  if (!FStream) return false;
  if (!FFailed && std::fflush(FStream) != 0) Fail("writing failed");
  if (FInPlace) {
    const bool Closed = std::fclose(FStream) == 0;
    FStream = nullptr;
    if (!FFailed && !Closed) Fail("writing failed");
    return !FFailed;
  }
  if (!FFailed && fsync(fileno(FStream)) != 0) Fail("writing failed");
  const int Closed = std::fclose(FStream);
  FStream = nullptr;
  if (!FFailed && Closed != 0) Fail("writing failed");
  if (!FFailed && std::rename(FTemporary.c_str(), FTarget.c_str()) != 0)
    Fail("cannot be put in place");
  if (FFailed) {
    Discard();
    return false;
  }
  FTemporary.clear();
  return true;
}

bool TReplacedFile::Fail(const std::string& What) {
  return Fail(What, std::strerror(errno));
}

bool TReplacedFile::Fail(const std::string& What, const std::string& Reason) {
  if (!FFailed) FError = What + ": " + Reason;
  FFailed = true;
  return false;
}

void TReplacedFile::Discard() {
  if (FStream) std::fclose(FStream);
  FStream = nullptr;
  if (!FTemporary.empty()) std::remove(FTemporary.c_str());
  FTemporary.clear();
}
