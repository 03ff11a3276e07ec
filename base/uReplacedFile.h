// A file written whole or not at all: the text goes to a temporary file beside the target, which
// is renamed onto the target only once everything is written. Until then an older file of that
// name stays as it was, and a run that fails leaves nothing behind. A target that is no regular
// file (a FIFO, a device, anything reached through /dev or /proc such as /dev/stdout) cannot be
// replaced without destroying it: it is written in place instead, appended to.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

class TReplacedFile {
 public:
  // Who may read a new file: whoever the umask lets, or its owner alone (for a secret, from the
  // moment the temporary file exists).
  enum class TAccess { Everyone, Owner };
  explicit TReplacedFile(std::filesystem::path Target, TAccess Access = TAccess::Everyone)
      : FTarget(std::move(Target)), FAccess(Access) {}
  ~TReplacedFile();
  TReplacedFile(const TReplacedFile&) = delete;
  TReplacedFile& operator=(const TReplacedFile&) = delete;

  // Makes the temporary file, with the permissions its access allows, or opens a target that is
  // written in place; false, with Error set, when it cannot be made or the target exists and
  // could not be written (a FIFO that nobody reads). A target that is a symbolic link stands
  // for the file it names.
  bool Open();
  // Appends Text; a failure is remembered and reported by Commit.
  void Write(const std::string& Text);
  // Flushes, closes and renames the temporary file onto the target. False, with Error set and the
  // temporary file removed, when anything went wrong since Open.
  bool Commit();

  // The system's reason for the last failure.
  const std::string& Error() const { return FError; }
  // The file replaced: the target given, or the file its link names.
  const std::filesystem::path& Target() const { return FTarget; }

 private:
  // Remembers the first failure, with the system's reason for it (errno by default).
  bool Fail(const std::string& What);
  bool Fail(const std::string& What, const std::string& Reason);
  void Discard();

  std::filesystem::path FTarget;
  std::filesystem::path FTemporary;
  TAccess FAccess;
  std::FILE* FStream = nullptr;
  bool FInPlace = false;
  bool FFailed = false;
  std::string FError;
};
