/*
 * Resolves names against the folder that the /proc/self/exe link gives, with error codes in place
 * of exceptions.
 */
#include "base/uExecutablePath.h"

#include <system_error>

std::filesystem::path ExecutableFolder() {
  std::error_code Error;
  const std::filesystem::path Self = std::filesystem::read_symlink("/proc/self/exe", Error);
  return Error ? std::filesystem::path() : Self.parent_path();
}

std::string FindBesideExecutable(const std::string& RelativePath) {
  std::error_code Error;
  const std::filesystem::path Folder = ExecutableFolder();
  if (std::filesystem::is_regular_file(RelativePath, Error) || Folder.empty()) return RelativePath;
  // Not checked for existence: a missing file shows only when the caller opens it.
  return (Folder / RelativePath).string();
}
