// What the server's tests share: arena-server run as the real program on a data folder of the
// test's own, listening on a free port of 127.0.0.1, spoken to by the tests' HTTP client.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/uAmpleBudgets.h"
#include "tests/support/uHttpClient.h"
#include "tests/support/uScratchFolder.h"
#include "tournament/uChildProcess.h"

std::filesystem::path SamplePlayer(const std::string& Name);      // idle, rusher, tactician
std::filesystem::path TestPlayer(const std::string& Name);        // the host tests' players
std::filesystem::path ServerTestPlayer(const std::string& Name);  // these tests' own
std::string ServerProgram();
std::string Python();

// arena-server with Arguments, run to its end.
TChildResult ServerCommand(const std::vector<std::string>& Arguments);

// A new author's token, from arena-server author add with the options that say where the
// database is (--data DIR or --db ADDRESS).
std::string AddAuthor(const std::vector<std::string>& Where, const std::string& Name);
std::string AddAuthor(const std::filesystem::path& Data, const std::string& Name);

THttpAnswer Get(uint16_t Port, const std::string& Target);
std::string ReadFile(const std::filesystem::path& File);

// arena-server with Arguments, running until the object goes (SIGTERM, and a clean end is
// expected) or until it is killed.
class TServerProcess {
 public:
  explicit TServerProcess(const std::vector<std::string>& Arguments);
  ~TServerProcess();
  TServerProcess(const TServerProcess&) = delete;
  TServerProcess& operator=(const TServerProcess&) = delete;
  pid_t Pid() const { return FPid; }
  // The first line it printed.
  const std::string& FirstLine() const { return FFirstLine; }
  void Kill(int Signal);

 private:
  pid_t FPid = -1;
  bool FKilled = false;
  std::string FFirstLine;
};

// `arena-server serve` on the data folder, on a free port of 127.0.0.1.
class TServer {
 public:
  TServer(const std::filesystem::path& Data, const std::vector<std::string>& Options);
  uint16_t Port() const { return FPort; }

 private:
  TServerProcess FProcess;
  uint16_t FPort = 0;
};

// Asks Ready again every 100 ms until it holds or the generous Limit has passed: a wait for
// what must happen, never a measure of how fast.
bool WaitFor(const std::function<bool()>& Ready,
             std::chrono::seconds Limit = std::chrono::seconds(600));
