// What the server's tests share: arena-server run as the real program on a data folder of the
// test's own, listening on a free port of 127.0.0.1, and a small HTTP client that speaks to it
// over a real socket, as any client would.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tournament/uChildProcess.h"

std::filesystem::path SamplePlayer(const std::string& Name);  // idle, rusher, tactician
std::filesystem::path TestPlayer(const std::string& Name);    // the host tests' players
std::string ServerProgram();
std::string Python();

// A folder of one test's own, removed afterwards.
class TScratch {
 public:
  TScratch();
  ~TScratch();
  TScratch(const TScratch&) = delete;
  TScratch& operator=(const TScratch&) = delete;
  std::filesystem::path operator/(const std::string& Name) const { return FPath / Name; }
  const std::filesystem::path& Path() const { return FPath; }

 private:
  std::filesystem::path FPath;
};

// arena-server with Arguments, run to its end.
TChildResult ServerCommand(const std::vector<std::string>& Arguments);

// A new author's token, from arena-server author add.
std::string AddAuthor(const std::filesystem::path& Data, const std::string& Name);

struct THttpAnswer {
  int Status = 0;  // 0: no answer
  std::string ContentType;
  std::string Body;
  nlohmann::json Json() const;
};

// One request on a connection of its own.
THttpAnswer Http(uint16_t Port, const std::string& Method, const std::string& Target,
                 const std::map<std::string, std::string>& Headers = {},
                 const std::string& Body = "");
THttpAnswer Get(uint16_t Port, const std::string& Target);

// A multipart/form-data upload of the file's bytes under the player's name.
struct TUpload {
  std::string Token;  // empty: no Authorization header
  std::string Name;
  std::string FileName;
  std::string Bytes;
};
THttpAnswer Upload(uint16_t Port, const TUpload& Upload);
std::string ReadFile(const std::filesystem::path& File);

// `arena-server serve` on the data folder, until the object goes.
class TServer {
 public:
  TServer(const std::filesystem::path& Data, const std::vector<std::string>& Options);
  ~TServer();
  TServer(const TServer&) = delete;
  TServer& operator=(const TServer&) = delete;
  uint16_t Port() const { return FPort; }
  pid_t Pid() const { return FPid; }

 private:
  pid_t FPid = -1;
  uint16_t FPort = 0;
};

// Asks Ready again every 100 ms until it holds or the generous Limit has passed: a wait for
// what must happen, never a measure of how fast.
bool WaitFor(const std::function<bool()>& Ready,
             std::chrono::seconds Limit = std::chrono::seconds(600));
