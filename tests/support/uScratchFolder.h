// A folder of one test's own, under the system's temporary folder unless told otherwise, removed
// with all it holds when the test is done.
#pragma once

#include <filesystem>
#include <string>

class TScratchFolder {
 public:
  // In Within; raises std::runtime_error when no folder can be made.
  explicit TScratchFolder(
      const std::filesystem::path& Within = std::filesystem::temp_directory_path());
  ~TScratchFolder();
  TScratchFolder(const TScratchFolder&) = delete;
  TScratchFolder& operator=(const TScratchFolder&) = delete;

  const std::filesystem::path& Path() const { return FPath; }
  std::filesystem::path operator/(const std::string& Name) const { return FPath / Name; }

 private:
  std::filesystem::path FPath;
};
