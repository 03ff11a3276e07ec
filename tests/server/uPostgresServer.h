// A real PostgreSQL server of the test's own: initdb'd into a scratch folder, listening only on a
// socket in that folder, run as an ordinary user (a system user of its own is made when the
// test runs as root, since PostgreSQL refuses to run as root), stopped with the object, and
// ended by the kernel if the test dies first.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

class TPostgresServer {
 public:
  explicit TPostgresServer(const std::filesystem::path& Folder);
  ~TPostgresServer();
  TPostgresServer(const TPostgresServer&) = delete;
  TPostgresServer& operator=(const TPostgresServer&) = delete;

  bool Running() const { return FRunning; }
  const std::string& Problem() const { return FProblem; }
  // The address of its database "arena", without any password (it trusts its socket).
  std::string Address() const;

 private:
  std::vector<std::string> AsOwner(const std::vector<std::string>& Argv) const;
  void Start();
  std::filesystem::path FFolder;
  std::string FUser;
  pid_t FPid = -1;
  bool FRunning = false;
  std::string FProblem;
};
