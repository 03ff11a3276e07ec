#include "tests/player_process/uRunArena.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

extern char** environ;

std::filesystem::path HostilePlayer(const std::string& Name) {
  return std::filesystem::path(ARENA_HOSTILE_PLAYERS_DIR) / (Name + ".dll");
}

std::filesystem::path SamplePlayer(const std::string& Name) {
  return std::filesystem::path(ARENA_PLAYERS_DIR) / (Name + ".dll");
}

TScratchFolder::TScratchFolder() {
  std::string Template = (std::filesystem::temp_directory_path() / "arena-run-XXXXXX").string();
  if (mkdtemp(Template.data())) FPath = Template;
}

TScratchFolder::~TScratchFolder() {
  std::error_code Error;
  if (!FPath.empty()) std::filesystem::remove_all(FPath, Error);
}

std::string ReadWhole(const std::filesystem::path& File) {
  std::ifstream Stream(File);
  return {std::istreambuf_iterator<char>(Stream), std::istreambuf_iterator<char>()};
}

TArenaRun RunArena(const std::vector<std::string>& Arguments) {
  std::vector<std::string> Words = {ARENA_RUN};
  Words.insert(Words.end(), Arguments.begin(), Arguments.end());
  return RunProgram(std::move(Words));
}

TArenaRun RunProgram(std::vector<std::string> Words) {
  TScratchFolder Scratch;
  const auto OutFile = Scratch.Path() / "stdout", ErrFile = Scratch.Path() / "stderr";
  std::vector<char*> Argv;
  for (std::string& Word : Words)
    Argv.push_back(Word.data());
  Argv.push_back(nullptr);
  posix_spawn_file_actions_t Actions;
  posix_spawn_file_actions_init(&Actions);
  posix_spawn_file_actions_addopen(&Actions, STDOUT_FILENO, OutFile.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&Actions, STDERR_FILENO, ErrFile.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t Pid = -1;
  const int Spawned = posix_spawnp(&Pid, Argv[0], &Actions, nullptr, Argv.data(), environ);
  posix_spawn_file_actions_destroy(&Actions);
  TArenaRun Run{-1, "", ""};
  if (Spawned != 0) return Run;
  int Status = 0;
  waitpid(Pid, &Status, 0);
  Run.Status = WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
  Run.Out = ReadWhole(OutFile);
  Run.Err = ReadWhole(ErrFile);
  return Run;
}

std::string WithoutPlayers(const std::string& JsonLine) {
  auto Line = nlohmann::ordered_json::parse(JsonLine, nullptr, false);
  if (!Line.is_object() || !Line.contains("players")) return JsonLine;
  Line.erase("players");
  const bool Ended = !JsonLine.empty() && JsonLine.back() == '\n';
  return Line.dump() + (Ended ? "\n" : "");
}
