#include "tests/server/uPostgresServer.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <vector>

#include "tournament/uChildProcess.h"

namespace {

const std::filesystem::path Binaries = "/usr/lib/postgresql/15/bin";
constexpr const char* TestUser = "arena-pgtest";

// The user the server runs as: ourselves, or, as root, a system user made for these tests.
std::string ServerUser() {
  if (geteuid() != 0) return getpwuid(geteuid())->pw_name;
  if (!getpwnam(TestUser))
    RunChild({"/usr/sbin/useradd", "--system", "--no-create-home", "--shell", "/usr/sbin/nologin",
              TestUser});
  return TestUser;
}

}  // namespace

std::vector<std::string> TPostgresServer::AsOwner(const std::vector<std::string>& Argv) const {
  if (geteuid() != 0) return Argv;
  std::vector<std::string> Wrapped = {"/usr/sbin/runuser", "-u", FUser, "--"};
  Wrapped.insert(Wrapped.end(), Argv.begin(), Argv.end());
  return Wrapped;
}

TPostgresServer::TPostgresServer(const std::filesystem::path& Folder)
    : FFolder(Folder), FUser(ServerUser()) {
  std::filesystem::create_directories(FFolder);
  std::filesystem::permissions(FFolder.parent_path(), std::filesystem::perms::others_exec,
                               std::filesystem::perm_options::add);
  if (const passwd* Owner = getpwnam(FUser.c_str())) {
    if (chown(FFolder.c_str(), Owner->pw_uid, Owner->pw_gid) != 0) FProblem = "cannot chown";
  } else {
    FProblem = "no user " + FUser;
  }
  const TChildResult Init =
      RunChild(AsOwner({(Binaries / "initdb").string(), "-D", (FFolder / "data").string(), "-U",
                        "arena", "--auth=trust", "--no-sync", "-E", "UTF8"}));
  if (Init.ExitStatus != 0) {
    FProblem = "initdb: " + Init.Err;
    return;
  }
  Start();
  if (!FRunning) return;
  const TChildResult Create = RunChild(
      AsOwner({(Binaries / "createdb").string(), "-h", FFolder.string(), "-U", "arena", "arena"}));
  if (Create.ExitStatus != 0) FProblem = "createdb: " + Create.Err;
}

// The server in the foreground, as a child that the kernel ends when the test ends.
void TPostgresServer::Start() {
  const passwd* Owner = getpwnam(FUser.c_str());
  const std::string Postgres = (Binaries / "postgres").string();
  const std::string Data = (FFolder / "data").string();
  const std::string Log = (FFolder / "log").string();
  FPid = fork();
  if (FPid == 0) {
    if (geteuid() == 0 &&
        (setgroups(0, nullptr) != 0 || setgid(Owner->pw_gid) != 0 || setuid(Owner->pw_uid) != 0))
      _exit(126);
    // Set after the change of user, which clears it; SIGQUIT is PostgreSQL's immediate stop.
    prctl(PR_SET_PDEATHSIG, SIGQUIT);
    const int Out = open(Log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    dup2(Out, 1);
    dup2(Out, 2);
    execl(Postgres.c_str(), Postgres.c_str(), "-D", Data.c_str(), "-k", FFolder.c_str(), "-c",
          "listen_addresses=", "-c", "fsync=off", static_cast<char*>(nullptr));
    _exit(127);
  }
  for (int Attempt = 0; Attempt < 600 && !FRunning; ++Attempt) {
    FRunning =
        RunChild({(Binaries / "pg_isready").string(), "-q", "-h", FFolder.string()}).ExitStatus ==
        0;
    if (!FRunning) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (!FRunning) FProblem = "PostgreSQL did not start; see " + Log;
}

TPostgresServer::~TPostgresServer() {
  if (FPid <= 0) return;
  kill(FPid, SIGINT);
  waitpid(FPid, nullptr, 0);
}

std::string TPostgresServer::Address() const {
  return "postgresql:///arena?host=" + FFolder.string() + "&user=arena";
}
