/*
 * Runs a program to its end and collects its exit status and output. The standard streams go
 * through files in a scratch folder, so a program that writes a lot cannot block on a full pipe
 * while RunProgram waits for it. RunShell goes through RunProgram, with /bin/sh as the program.
 */
#include "tests/support/uProgramRun.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "tests/support/uScratchFolder.h"

extern char** environ;

namespace {

std::string ReadWhole(const std::filesystem::path& File) {
  std::ifstream Stream(File);
  return {std::istreambuf_iterator<char>(Stream), std::istreambuf_iterator<char>()};
}

}  // namespace

TProgramRun RunProgram(const std::vector<std::string>& Arguments,
                       const std::optional<std::string>& Input) {
  TScratchFolder Scratch;
  const auto InFile = Scratch / "stdin", OutFile = Scratch / "stdout", ErrFile = Scratch / "stderr";
  if (Input) std::ofstream(InFile, std::ios::binary) << *Input;
  // The spawn call wants writable char pointers, so the words are copied; Argv points into Words,
  // which must not change or go before the call.
  std::vector<std::string> Words = Arguments;
  std::vector<char*> Argv;
  for (std::string& Word : Words)
    Argv.push_back(Word.data());
  Argv.push_back(nullptr);
  posix_spawn_file_actions_t Actions;
  posix_spawn_file_actions_init(&Actions);
  if (Input) posix_spawn_file_actions_addopen(&Actions, STDIN_FILENO, InFile.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&Actions, STDOUT_FILENO, OutFile.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&Actions, STDERR_FILENO, ErrFile.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t Pid = -1;
  // A failure is told by the returned number, not by errno; the run then keeps its status of -1
  // and empty texts.
  const int Spawned = posix_spawnp(&Pid, Argv[0], &Actions, nullptr, Argv.data(), environ);
  posix_spawn_file_actions_destroy(&Actions);
  TProgramRun Run{-1, "", ""};
  if (Spawned != 0) return Run;
  int Status = 0;
  waitpid(Pid, &Status, 0);
  // A program ended by a signal has no exit status and gives -1.
  Run.Status = WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
  // Read after the wait, when the output is complete, and before Scratch removes the files on
  // return.
  Run.Out = ReadWhole(OutFile);
  Run.Err = ReadWhole(ErrFile);
  return Run;
}

TProgramRun RunShell(const std::string& Command) {
  return RunProgram({"/bin/sh", "-c", Command});
}

std::string Quoted(const std::string& Text) {
  return "'" + Text + "'";
}

std::vector<std::string> With(std::vector<std::string> Arguments,
                              const std::vector<std::string>& More) {
  Arguments.insert(Arguments.end(), More.begin(), More.end());
  return Arguments;
}
