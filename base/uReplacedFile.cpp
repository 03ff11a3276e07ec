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

bool TReplacedFile::Open() {
  // A target that exists must be one that could be written in place; its content stays as it is.
  const int Probe = open(FTarget.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (Probe >= 0)
    close(Probe);
  else if (errno != ENOENT)
    return Fail("cannot be written");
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
  // mkstemp makes the file for its owner alone; the log is an ordinary file.
  const mode_t Mask = umask(0);
  umask(Mask);
  fchmod(Descriptor, 0666 & ~Mask);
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
