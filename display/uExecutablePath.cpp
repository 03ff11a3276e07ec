/*
 * Resolves data file paths: a regular file reachable from the current folder wins; otherwise the
 * path is joined, unchecked, to the running executable's folder.
 */
#include "display/uExecutablePath.h"

#include <filesystem>
#include <system_error>

std::string ExecutableFolder() {
  std::error_code Error;
  const std::filesystem::path Self = std::filesystem::read_symlink("/proc/self/exe", Error);
  return Error ? std::string(".") : Self.parent_path().string();
}

std::string FindBesideExecutable(const std::string& RelativePath) {
  std::error_code Error;
  if (std::filesystem::is_regular_file(RelativePath, Error)) return RelativePath;
  return ExecutableFolder() + "/" + RelativePath;
}
