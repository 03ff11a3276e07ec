#include "tests/support/uProcessTree.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <sstream>

namespace {

// A file of /proc/PID, read with the system's calls: its process may end while it is read, and
// then the text is what was read until then.
std::string ProcFile(pid_t Pid, const char* Name) {
  const int File =
      open(("/proc/" + std::to_string(Pid) + "/" + Name).c_str(), O_RDONLY | O_CLOEXEC);
  std::string Text;
  char Buffer[4096];
  for (ssize_t Read; File >= 0 && (Read = read(File, Buffer, sizeof Buffer)) > 0;)
    Text.append(Buffer, size_t(Read));
  if (File >= 0) close(File);
  return Text;
}

// The state and the parent in /proc/PID/stat, read after the name, which may hold anything.
struct TStat {
  char State = 0;
  pid_t Parent = 0;
};

std::optional<TStat> StatOf(pid_t Pid) {
  const std::string Text = ProcFile(Pid, "stat");
  const size_t NameEnd = Text.rfind(')');
  if (NameEnd == std::string::npos) return std::nullopt;
  std::istringstream Rest(Text.substr(NameEnd + 1));
  TStat Stat;
  Rest >> Stat.State >> Stat.Parent;
  return Rest ? std::optional(Stat) : std::nullopt;
}

}  // namespace

std::vector<pid_t> ChildrenOf(pid_t Parent) {
  std::vector<pid_t> Children;
  std::error_code Error;
  for (std::filesystem::directory_iterator It("/proc", Error), End; !Error && It != End;
       It.increment(Error)) {
    const std::string Name = It->path().filename().string();
    if (Name.find_first_not_of("0123456789") != std::string::npos) continue;
    const pid_t Pid = pid_t(std::stol(Name));
    if (const std::optional<TStat> Stat = StatOf(Pid);
        Stat && Stat->Parent == Parent && Stat->State != 'Z' && Stat->State != 'X')
      Children.push_back(Pid);
  }
  return Children;
}

std::vector<pid_t> DescendantsOf(pid_t Parent) {
  std::vector<pid_t> Found = ChildrenOf(Parent);
  for (size_t I = 0; I < Found.size(); ++I)
    for (const pid_t Child : ChildrenOf(Found[I]))
      Found.push_back(Child);
  return Found;
}

bool Running(pid_t Pid) {
  const std::optional<TStat> Stat = StatOf(Pid);
  return Stat && Stat->State != 'Z' && Stat->State != 'X';
}

std::string CommandLineOf(pid_t Pid) {
  std::string Words = ProcFile(Pid, "cmdline");
  std::replace(Words.begin(), Words.end(), '\0', ' ');
  while (!Words.empty() && Words.back() == ' ')
    Words.pop_back();
  return Words;
}
