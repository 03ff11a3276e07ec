#include "tests/server/uServerFixture.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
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

nlohmann::json THttpAnswer::Json() const {
  return nlohmann::json::parse(Body, nullptr, false);
}

THttpAnswer Http(uint16_t Port, const std::string& Method, const std::string& Target,
                 const std::map<std::string, std::string>& Headers, const std::string& Body) {
  THttpAnswer Answer;
  const int Socket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in Address{};
  Address.sin_family = AF_INET;
  Address.sin_port = htons(Port);
  Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(Socket, reinterpret_cast<sockaddr*>(&Address), sizeof Address) != 0) {
    close(Socket);
    return Answer;
  }
  std::string Request =
      Method + " " + Target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
  for (const auto& [Name, Value] : Headers)
    Request += Name + ": " + Value + "\r\n";
  Request += "Content-Length: " + std::to_string(Body.size()) + "\r\n\r\n" + Body;
  // A server that answers before the body is whole may stop reading; what it said still counts.
  for (size_t Sent = 0; Sent < Request.size();) {
    const ssize_t Wrote = send(Socket, Request.data() + Sent, Request.size() - Sent, MSG_NOSIGNAL);
    if (Wrote <= 0) break;
    Sent += size_t(Wrote);
  }
  std::string Reply;
  char Buffer[65536];
  for (ssize_t Read; (Read = recv(Socket, Buffer, sizeof Buffer, 0)) > 0;)
    Reply.append(Buffer, size_t(Read));
  close(Socket);
  const size_t HeadEnd = Reply.find("\r\n\r\n");
  if (!Reply.starts_with("HTTP/1.1 ") || HeadEnd == std::string::npos) return Answer;
  Answer.Status = std::stoi(Reply.substr(9, 3));
  const std::string Head = Reply.substr(0, HeadEnd);
  const size_t Type = Head.find("Content-Type: ");
  if (Type != std::string::npos)
    Answer.ContentType = Head.substr(Type + 14, Head.find("\r\n", Type) - Type - 14);
  Answer.Body = Reply.substr(HeadEnd + 4);
  return Answer;
}

THttpAnswer Get(uint16_t Port, const std::string& Target) {
  return Http(Port, "GET", Target);
}

THttpAnswer Upload(uint16_t Port, const TUpload& Upload) {
  const std::string Boundary = "----arena-test-boundary-7d3f";
  std::string Body = "--" + Boundary + "\r\nContent-Disposition: form-data; name=\"name\"\r\n\r\n" +
                     Upload.Name + "\r\n--" + Boundary +
                     "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" +
                     Upload.FileName + "\"\r\nContent-Type: application/octet-stream\r\n\r\n" +
                     Upload.Bytes + "\r\n--" + Boundary + "--\r\n";
  std::map<std::string, std::string> Headers = {
      {"Content-Type", "multipart/form-data; boundary=" + Boundary}};
  if (!Upload.Token.empty()) Headers["Authorization"] = "Bearer " + Upload.Token;
  return Http(Port, "POST", "/api/players", Headers, Body);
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
