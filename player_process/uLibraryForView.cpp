#include "player_process/uLibraryForView.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "sandbox/uFileView.h"

namespace fs = std::filesystem;

namespace {

// The folder that the player's process would be in: the host's where it can be entered, else
// the warm process's own. Empty where it cannot be told.
fs::path FolderEntered(const char* Folder) {
  std::error_code Error;
  if (Folder[0] != '\0' && access(Folder, X_OK) == 0 && fs::is_directory(Folder, Error))
    return fs::canonical(Folder, Error);
  return fs::current_path(Error);
}

// The copy is written under the limit on the size of files that the player's process took from
// the host.
bool UnderTheFileSizeLimit(off_t Size) {
  rlimit Limit{};
  return getrlimit(RLIMIT_FSIZE, &Limit) == 0 &&
         (Limit.rlim_cur == RLIM_INFINITY || rlim_t(Size) <= Limit.rlim_cur);
}

bool Put(const fs::path& Path, std::array<char, 4096>& Into) {
  const std::string& Text = Path.native();
  if (Text.size() >= Into.size()) return false;
  Into.fill('\0');
  std::memcpy(Into.data(), Text.data(), Text.size());
  return true;
}

}  // namespace

int OpenLibraryForView(TSeatOrder& Order) {
  const fs::path Here = FolderEntered(Order.Folder.data());
  if (Here.empty()) return -1;
  std::error_code Error;
  const fs::path Library = fs::canonical(Here / Order.Library.data(), Error);
  if (Error || !CopyCanShow(Library)) return -1;
  const int Descriptor = open(Library.c_str(), O_RDONLY | O_CLOEXEC);
  if (Descriptor < 0) return -1;
  struct stat Info;
  if (fstat(Descriptor, &Info) == 0 && S_ISREG(Info.st_mode) && Info.st_size <= LargestCopy &&
      UnderTheFileSizeLimit(Info.st_size) && Put(Library, Order.Library) && Put(Here, Order.Folder))
    return Descriptor;
  close(Descriptor);
  return -1;
}
