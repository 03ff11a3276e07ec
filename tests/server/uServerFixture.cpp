#include "tests/server/uServerFixture.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <thread>

std::filesystem::path SamplePlayer(const std::string& Name) {
  return std::filesystem::path(ARENA_PLAYERS_DIR) / (Name + ".dll");
}

std::filesystem::path TestPlayer(const std::string& Name) {
  return std::filesystem::path(ARENA_TEST_PLAYERS_DIR) / (Name + ".dll");
}

std::filesystem::path ServerTestPlayer(const std::string& Name) {
  return std::filesystem::path(ARENA_SERVER_TEST_PLAYERS_DIR) / (Name + ".dll");
}

std::string ServerProgram() {
  return ARENA_SERVER;
}

std::string Python() {
  return ARENA_PYTHON;
}

TChildResult ServerCommand(const std::vector<std::string>& Arguments) {
  std::vector<std::string> Argv = {ServerProgram()};
  Argv.insert(Argv.end(), Arguments.begin(), Arguments.end());
  return RunChild(Argv);
}

std::string AddAuthor(const std::filesystem::path& Data, const std::string& Name) {
  return AddAuthor({"--data", Data.string()}, Name);
}

std::string AddAuthor(const std::vector<std::string>& Where, const std::string& Name) {
  std::vector<std::string> Arguments = {"author", "add", Name};
  Arguments.insert(Arguments.end(), Where.begin(), Where.end());
  const TChildResult Added = ServerCommand(Arguments);
  EXPECT_EQ(Added.ExitStatus, 0) << Added.Err;
  std::string Token = Added.Out;
  while (!Token.empty() && Token.back() == '\n')
    Token.pop_back();
  return Token;
}

THttpAnswer Get(uint16_t Port, const std::string& Target) {
  return Http(Port, "GET", Target);
}

std::string ReadFile(const std::filesystem::path& File) {
  std::ifstream Stream(File, std::ios::binary);
  return {std::istreambuf_iterator<char>(Stream), std::istreambuf_iterator<char>()};
}

namespace {

std::vector<std::string> ServeArguments(const std::filesystem::path& Data,
                                        const std::vector<std::string>& Options) {
  std::vector<std::string> Arguments = {"serve",       "--data",   Data.string(), "--listen",
                                        "127.0.0.1:0", "--python", Python()};
  Arguments.insert(Arguments.end(), Options.begin(), Options.end());
  return Arguments;
}

}  // namespace

TServerProcess::TServerProcess(const std::vector<std::string>& Arguments) {
  int Out[2];
  if (pipe2(Out, O_CLOEXEC) != 0) return;
  std::vector<std::string> Argv = {ServerProgram()};
  Argv.insert(Argv.end(), Arguments.begin(), Arguments.end());
  std::vector<char*> Pointers;
  for (std::string& Argument : Argv)
    Pointers.push_back(Argument.data());
  Pointers.push_back(nullptr);
  FPid = fork();
  if (FPid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    dup2(Out[1], 1);
    execv(Pointers[0], Pointers.data());
    _exit(127);
  }
  close(Out[1]);
  char C;
  while (read(Out[0], &C, 1) == 1 && C != '\n')
    FFirstLine += C;
  close(Out[0]);
}

void TServerProcess::Kill(int Signal) {
  kill(FPid, Signal);
  waitpid(FPid, nullptr, 0);
  FKilled = true;
}

TServerProcess::~TServerProcess() {
  if (FPid <= 0 || FKilled) return;
  kill(FPid, SIGTERM);
  int Status = 0;
  waitpid(FPid, &Status, 0);
  EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0)
      << "arena-server ends cleanly on SIGTERM";
}

TServer::TServer(const std::filesystem::path& Data, const std::vector<std::string>& Options)
    : FProcess(ServeArguments(Data, Options)) {
  // "arena-server: serving http://127.0.0.1:PORT/"
  const std::string& Line = FProcess.FirstLine();
  const size_t Colon = Line.rfind(':');
  if (Colon != std::string::npos && Line.starts_with("arena-server: serving"))
    FPort = uint16_t(std::stoi(Line.substr(Colon + 1)));
  EXPECT_NE(FPort, 0) << "the server did not say where it serves: '" << Line << "'";
}

bool WaitFor(const std::function<bool()>& Ready, std::chrono::seconds Limit) {
  const auto End = std::chrono::steady_clock::now() + Limit;
  while (!Ready()) {
    if (std::chrono::steady_clock::now() > End) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return true;
}
