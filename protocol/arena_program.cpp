// arena-program: how a protocol player's program is started. It enters the sandbox that every
// player's process lives in (with one difference: its first exec, the program's start, is let
// through), then becomes the program named on its command line.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "base/uVersion.h"
#include "sandbox/uProgramView.h"
#include "sandbox/uSandbox.h"

namespace {

constexpr const char* Usage =
    R"(Usage: arena-program --memory-limit MIB --cpu-seconds S [--layers N] [--refusals FD]
                     [--network FD] -- PROGRAM [ARGUMENTS...]

Starts a protocol player's program for the arena in the sandbox of a player's process (see the
README), the address space limited to MIB (0: no limit) and the CPU time to S seconds. The
program sees the system's files, itself, its interpreter and the files and folders its command
names (and those of PYTHONPATH), and may execute only itself and its interpreter. It keeps its
standard input, output and error. arena-run starts it; it is not meant to be run by hand.

  --layers N     the sandbox's layers to enter, as arena-player takes them (default 0)
  --refusals FD  the Unix socket for the listener of refused system calls
  --network FD   the players' shared network namespace, which the program joins
  --help         this text
  --version      the program's name and version

Exit status: the program's own, or 126 when the sandbox cannot be entered and 127 when the
program cannot be started (the reason is on standard error).
)";

bool Number(const std::string& Text, int64_t& Value) {
  try {
    size_t End = 0;
    Value = std::stoll(Text, &End);
    return End == Text.size() && Value >= 0;
  } catch (const std::exception&) {
    return false;
  }
}

constexpr uid_t Nobody = 65534;

// Why Program could not be started, and what to do instead: in the sandbox a program may execute
// only itself and the interpreter of its "#!" line (Interpreter's words), which must be there.
std::string StartProblem(const std::string& Program, const std::vector<std::string>& Interpreter,
                         int Error) {
  std::string Problem = "cannot start '" + Program + "': " + std::strerror(Error);
  // Started by root, the program runs as nobody, whom a file of root's may not let in.
  if (Error == EACCES && getuid() == Nobody)
    Problem += " to nobody, whom the player runs as when the arena runs as root";
  if (Interpreter.empty()) return Problem;
  return Problem + "; the sandbox lets a program execute only itself and the interpreter its " +
         "\"#!\" line names, which must be an executable program the sandbox shows (a system " +
         "folder's, or one the command names) and must start no other: name the interpreter " +
         "itself, cmd:" + Interpreter.front() + " " + Program;
}

int Refuse(const std::string& Problem) {
  std::cerr << "arena-program: " << Problem << "\nTry 'arena-program --help'.\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int64_t MemoryMiB = -1, CpuSeconds = -1, Layers = 0, Refusals = -1, Network = -1;
  int First = 1;
  for (; First < argc; ++First) {
    const std::string Argument = argv[First];
    if (Argument == "--help") {
      std::cout << Usage;
      return 0;
    }
    if (Argument == "--version") {
      std::cout << "arena-program " << ARENA_VERSION << '\n';
      return 0;
    }
    if (Argument == "--") {
      ++First;
      break;
    }
    int64_t* Target = Argument == "--memory-limit"  ? &MemoryMiB
                      : Argument == "--cpu-seconds" ? &CpuSeconds
                      : Argument == "--layers"      ? &Layers
                      : Argument == "--refusals"    ? &Refusals
                      : Argument == "--network"     ? &Network
                                                    : nullptr;
    if (!Target) return Refuse("unknown option: '" + Argument + "'");
    if (First + 1 == argc || !Number(argv[First + 1], *Target))
      return Refuse(Argument + " wants a number");
    ++First;
  }
  if (MemoryMiB < 0 || CpuSeconds < 0) return Refuse("--memory-limit and --cpu-seconds are needed");
  if (First >= argc) return Refuse("no program named");
  const TProgramView View = ProgramView(std::vector<std::string>(argv + First, argv + argc));
  TSandboxOptions Sandbox;
  Sandbox.Limits.MemoryMiB = MemoryMiB;
  Sandbox.Limits.CpuSeconds = CpuSeconds;
  Sandbox.Layers = uint32_t(Layers);
  Sandbox.Shown = View.Shown;
  Sandbox.Executable = View.Executable;
  Sandbox.RefusalSocket = int(Refusals);
  Sandbox.Network = int(Network);
  const std::string Problem = EnterSandbox(Sandbox);
  if (!Problem.empty()) {
    std::cerr << "arena-program: the sandbox failed: " << Problem << '\n';
    return 126;
  }
  if (View.Start.empty()) {
    std::cerr << "arena-program: no such program: '" << argv[First] << "'\n";
    return 127;
  }
  std::vector<char*> Start;
  for (const std::string& Word : View.Start)
    Start.push_back(const_cast<char*>(Word.c_str()));
  Start.push_back(nullptr);
  execv(Start.front(), Start.data());
  std::cerr << "arena-program: " << StartProblem(argv[First], View.Interpreter, errno) << '\n';
  return 127;
}
