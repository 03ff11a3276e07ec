// arena-program: how a protocol player's program is started. It enters the sandbox that every
// player's process lives in (with one difference: its first exec, the program's start, is let
// through), then becomes the program named on its command line.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "base/uCommandLine.h"
#include "base/uGuardedMain.h"
#include "base/uStrToInt.h"
#include "base/uVersion.h"
#include "sandbox/uProgramView.h"
#include "sandbox/uSandbox.h"

namespace {

const char* const Head =
    R"(Usage: arena-program --memory-limit MIB --cpu-seconds S [--layers N] [--refusals FD]
                     [--network FD] -- PROGRAM [ARGUMENTS...]

Starts a protocol player's program for the arena in the sandbox of a player's process (see the
README), the address space limited to MIB (0: no limit) and the CPU time to S seconds. The
program sees the system's files, itself, its interpreter and the files and folders its command
names (and those of PYTHONPATH), and may execute only itself and its interpreter. It keeps its
standard input, output and error. arena-run starts it; it is not meant to be run by hand.

)";

const char* const Tail = R"(
Exit status: the program's own, or 126 when the sandbox cannot be entered and 127 when the
program cannot be started (the reason is on standard error).
)";

constexpr int ExitUsage = 2;
constexpr int ExitNoSandbox = 126;
constexpr int ExitNoStart = 127;

// What the command line asks for; a negative number is one not given.
struct TProgramOptions {
  int32_t MemoryMiB = -1, CpuSeconds = -1, Layers = 0, Refusals = -1, Network = -1;
  bool Help = false, Version = false;
  std::vector<std::string> Program;  // the words after "--"
};

// Stores an option's value, a number that is not negative.
TCommandLine::TTake Number(const std::string& Name, int32_t& Target) {
  return [Name, &Target](const std::string& Value) {
    try {
      Target = StrToInt(Value);
    } catch (const EConvertError&) {
      Target = -1;
    }
    if (Target < 0) throw EUsageError(Name + " wants a number");
  };
}

// The options stand before "--"; every word after it is the program's, whatever it looks like.
TProgramOptions ReadOptions(const std::vector<std::string>& Arguments, std::string& Help) {
  TProgramOptions Options;
  TCommandLine Line("arena-program", Head, Tail);
  Line.Value("--memory-limit", "MIB", "", Number("--memory-limit", Options.MemoryMiB));
  Line.Value("--cpu-seconds", "S", "", Number("--cpu-seconds", Options.CpuSeconds));
  Line.Value("--layers", "N",
             "the sandbox's layers to enter, as arena-player takes them (default {default})",
             Number("--layers", Options.Layers), std::to_string(Options.Layers));
  Line.Value("--refusals", "FD", "the Unix socket for the listener of refused system calls",
             Number("--refusals", Options.Refusals));
  Line.Value("--network", "FD", "the players' shared network namespace, which the program joins",
             Number("--network", Options.Network));
  Line.Flag("--help", Options.Help, "this text");
  Line.Flag("--version", Options.Version, "the program's name and version");
  const auto Separator = std::find(Arguments.begin(), Arguments.end(), "--");
  Line.Parse(std::vector<std::string>(Arguments.begin(), Separator));
  if (Separator != Arguments.end()) Options.Program.assign(Separator + 1, Arguments.end());
  Help = Line.Help();
  return Options;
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
  return ExitUsage;
}

int Main(int argc, char** argv) {
  TProgramOptions Options;
  std::string Help;
  try {
    Options = ReadOptions(std::vector<std::string>(argv + 1, argv + argc), Help);
  } catch (const EUsageError& Error) {
    return Refuse(Error.what());
  }
  if (Options.Help) {
    std::cout << Help;
    return 0;
  }
  if (Options.Version) {
    std::cout << VersionLine("arena-program") << '\n';
    return 0;
  }
  if (Options.MemoryMiB < 0 || Options.CpuSeconds < 0)
    return Refuse("--memory-limit and --cpu-seconds are needed");
  if (Options.Program.empty()) return Refuse("no program named");
  const TProgramView View = ProgramView(Options.Program);
  TSandboxOptions Sandbox;
  Sandbox.Limits.MemoryMiB = Options.MemoryMiB;
  Sandbox.Limits.CpuSeconds = Options.CpuSeconds;
  Sandbox.Layers = uint32_t(Options.Layers);
  Sandbox.Shown = View.Shown;
  Sandbox.Executable = View.Executable;
  Sandbox.RefusalSocket = Options.Refusals;
  Sandbox.Network = Options.Network;
  const std::string Problem = EnterSandbox(Sandbox);
  if (!Problem.empty()) {
    std::cerr << "arena-program: the sandbox failed: " << Problem << '\n';
    return ExitNoSandbox;
  }
  const std::string& Program = Options.Program.front();
  if (View.Start.empty()) {
    std::cerr << "arena-program: no such program: '" << Program << "'\n";
    return ExitNoStart;
  }
  std::vector<char*> Start;
  for (const std::string& Word : View.Start)
    Start.push_back(const_cast<char*>(Word.c_str()));
  Start.push_back(nullptr);
  execv(Start.front(), Start.data());
  std::cerr << "arena-program: " << StartProblem(Program, View.Interpreter, errno) << '\n';
  return ExitNoStart;
}

}  // namespace

int main(int argc, char** argv) {
  return GuardedMain("arena-program", ExitNoStart, [&] { return Main(argc, argv); });
}
