// arena-server: the contest server. Run with --help for its commands.
#include <signal.h>
#include <sys/stat.h>

#include <atomic>
#include <ctime>
#include <iostream>
#include <thread>
#include <vector>

#include "database/uSchema.h"
#include "server/uHttpServer.h"
#include "server/uLeaderboard.h"
#include "server/uMatchQueue.h"
#include "server/uScheduler.h"
#include "server/uServerApi.h"
#include "server/uServerOptions.h"
#include "server/uServerSchema.h"
#include "server/uServerStore.h"
#include "server/uWorker.h"
#include "tournament/uMatchRunner.h"

namespace {

constexpr int ExitProblem = 1;
constexpr auto Tick = std::chrono::milliseconds(250);
// Counted in passes of the serving loop: 14400 waits of 250 ms make 3600 s, so about an hour plus
// the time the passes themselves take. A change to Tick stretches or shortens this span as well.
constexpr int64_t PruneEveryTicks = 4 * 3600;

// Opens the database for commands that need one already set up. A stored version of 0 is turned
// away with a hint to run init; any other version passes, so a caller that needs the exact schema
// must compare it itself, as Work does. The first connection serves the check and closes on
// return; the caller gets a second.
std::unique_ptr<TDatabase> OpenCurrent(const TServerOptions& Options) {
  const std::unique_ptr<TDatabase> Db = OpenDatabase(DatabaseOf(Options), false);
  const int Found = StoredVersion(*Db, ServerSchema());
  if (Found == 0)
    throw EDatabase("'" + Db->Name() + "' is no server database yet: run arena-server init");
  return OpenDatabase(DatabaseOf(Options), false);
}

// Can be run again on an existing folder: create_directories accepts what is there, and the
// migration works on whatever database is found. Making "files" makes the data folder above it
// too, which chmod then opens to its owner alone.
int Init(const TServerOptions& Options) {
  std::filesystem::create_directories(Options.Data / "files");
  chmod(Options.Data.c_str(), 0700);
  const std::unique_ptr<TDatabase> Db = OpenDatabase(DatabaseOf(Options), true);
  MigrateSchema(*Db, ServerSchema());
  std::cout << "arena-server: the data folder " << Options.Data.string() << " and the database "
            << Db->Name() << " are ready\n";
  return 0;
}

int AuthorCommand(const TServerOptions& Options) {
  const std::unique_ptr<TDatabase> Db = OpenCurrent(Options);
  switch (Options.Command) {
    case TServerCommand::AuthorAdd:
    case TServerCommand::AuthorToken: {
      const std::string Token = Options.Command == TServerCommand::AuthorAdd
                                    ? AddAuthor(*Db, Options.Author)
                                    : ReplaceToken(*Db, Options.Author);
      // The explanation goes to stderr and the token alone to stdout, so that a script can capture
      // the token by redirecting stdout.
      std::cerr << "The token of " << Options.Author
                << "; it is shown this once and stored only as its digest:\n";
      std::cout << Token << '\n';
      return 0;
    }
    case TServerCommand::AuthorRemove:
      RemoveAuthor(*Db, Options.Author);
      std::cout << "arena-server: " << Options.Author << " is removed; their players retired\n";
      return 0;
    // Stands for the listing: main sends every command here that is not init, serve or work, so a
    // new command without its own case would print the authors.
    default:
      for (const TAuthor& Author : Authors(*Db)) {
        char Date[32];
        const std::time_t Created = Author.Created;
        std::strftime(Date, sizeof Date, "%Y-%m-%d", std::gmtime(&Created));
        std::cout << Author.Name << "  " << Date << "  " << Author.Players << " players"
                  << (Author.Removed ? "  removed" : "") << '\n';
      }
      return 0;
  }
}

// SIGINT and SIGTERM are taken by the main thread alone, as its wait's end.
sigset_t StopSignals() {
  // Must run before any thread is started: new threads inherit the blocked mask. A thread without
  // it could receive the signal, whose default action ends the process with no orderly stop.
  sigset_t Set;
  sigemptyset(&Set);
  sigaddset(&Set, SIGINT);
  sigaddset(&Set, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &Set, nullptr);
  return Set;
}

// Waits up to Wait for a blocked stop signal and returns at once when one comes, so it also sets
// the pace of the loops that call it. 250 ms becomes 0 s and 250000000 ns. A timeout gives -1,
// hence false.
bool StopAsked(const sigset_t& Signals, std::chrono::milliseconds Wait) {
  const timespec Timeout{time_t(Wait.count() / 1000), long(Wait.count() % 1000) * 1000000};
  return sigtimedwait(&Signals, nullptr, &Timeout) > 0;
}

// The threads hold references to Settings and Stop, so both must outlive them: the caller sets
// Stop and joins before either goes out of scope. Jobs of 0 starts none.
std::vector<std::thread> StartWorkers(const TWorkerSettings& Settings, unsigned Jobs,
                                      const std::atomic<bool>& Stop) {
  std::vector<std::thread> Workers;
  for (unsigned I = 0; I < Jobs; ++I)
    Workers.emplace_back([&Settings, &Stop] { WorkUntil(Settings, Stop, nullptr); });
  return Workers;
}

TWorkerSettings WorkerSettings(const TServerOptions& Options, const std::filesystem::path& Cache) {
  TWorkerSettings Settings;
  Settings.Database = DatabaseOf(Options);
  Settings.Cache = Cache;
  Settings.Programs = ProgramFolder();
  Settings.Machine = MachineName();
  Settings.LeaseSeconds = Options.LeaseSeconds;
  Settings.Python = Options.Python;
  OfferPythonKit(Settings.Programs);
  return Settings;
}

// What changed since the last look: results stored, versions added or retired.
std::string ChangeStamp(TDatabase& Db) {
  // The count is needed beside the highest id because matches may finish out of order: with 12
  // done up to id 40, match 38 finishing turns "12/40" into "13/40". On an empty table max and sum
  // give NULL, which coalesce turns into 0.
  const TRow Matches =
      Db.Query("SELECT count(*), coalesce(max(id), 0) FROM matches WHERE state = 'done'").front();
  const TRow Players = Db.Query("SELECT count(*), coalesce(sum(retired), 0) FROM versions").front();
  return Matches.Text(0) + "/" + Matches.Text(1) + "/" + Players.Text(0) + "/" + Players.Text(1);
}

void CheckDataFolder(const std::filesystem::path& Files) {
  // A Python player is started as "cmd:PYTHON FILE", words split at blanks.
  if (Files.string().find_first_of(" \t\n") != std::string::npos)
    throw std::runtime_error("the data folder's path may not hold blanks: '" + Files.string() +
                             "'");
  if (!std::filesystem::is_directory(Files))
    throw std::runtime_error("no data folder at '" + Files.parent_path().string() +
                             "': run arena-server init");
}

// Prepares folder, database and signals, starts the web server and the workers, then keeps the
// main thread in a loop that publishes the leaderboard and schedules matches until a stop signal
// arrives.
int Serve(const TServerOptions& Options) {
  const std::filesystem::path Files = std::filesystem::absolute(Options.Data) / "files";
  CheckDataFolder(Files);
  const auto [Host, Port] = ListenAddress(Options);
  const std::unique_ptr<TDatabase> Db = OpenDatabase(DatabaseOf(Options), false);
  MigrateSchema(*Db, ServerSchema());
  StoreRunnerOptions(*Db, Options.RunnerOptions);
  const sigset_t Signals = StopSignals();
  const TWorkerSettings Settings = WorkerSettings(Options, Files);

  TApiSetup Setup;
  Setup.Database = Settings.Database;
  Setup.Files = Files;
  Setup.Check = {Settings.Programs / "arena-run", Settings.Programs / "players" / "idle.dll",
                 Options.RunnerOptions};
  Setup.Python = Options.Python;
  Setup.UploadsPerMinute = Options.UploadRate;
  // Declared before Http, whose handler refers to it, so that it is destroyed after the server's
  // threads have been joined.
  TServerApi Api(Setup);
  THttpLimits Limits;
  Limits.TooLarge = "the request is larger than 16 MiB and a little more";
  THttpServer Http(Host, Port, Limits, [&Api](THttpRequest Request, THttpReply Reply) {
    Api.Handle(std::move(Request), std::move(Reply));
  });
  // Between 2 and 8 threads: 16 cores give 8, and an unknown count, reported as 0, gives 2.
  Http.Start(std::max(2u, std::min(8u, std::thread::hardware_concurrency())));
  // An IPv6 host needs brackets to keep its colons apart from the port's: "::1" is shown as
  // "[::1]". The port is asked of the server, which knows the one really bound.
  std::cout << "arena-server: serving http://"
            << (Host.find(':') != std::string::npos ? "[" + Host + "]" : Host) << ":" << Http.Port()
            << "/" << std::endl;

  std::atomic<bool> Stop = false;
  std::vector<std::thread> Workers = StartWorkers(Settings, Options.Jobs, Stop);
  TSchedulePlan Plan;
  Plan.Kind =
      Options.Schedule == "round-robin" ? TScheduleKind::RoundRobin : TScheduleKind::Adaptive;
  Plan.Maps = BundledMaps((Settings.Programs / "maps").string());
  // Empty at first and so unlike any stamp, which makes the first successful pass compute and
  // publish a board even when nothing has been played.
  std::string Stamp;
  TLeaderboard Board;
  for (int64_t Ticks = 0; !StopAsked(Signals, Tick); ++Ticks) {
    try {
      if (const std::string Now = ChangeStamp(*Db); Now != Stamp) {
        Board = ComputeLeaderboard(*Db);
        Api.Publish(Board);
        // Taken over only after publishing: if computing the board throws, the old stamp stays and
        // the next pass tries again.
        Stamp = Now;
      }
      // Grows with this process's own workers and with the matches now playing: 4 jobs and 6
      // playing give 8 + 12 + 4 = 24. The 4 keeps it above zero when there are neither.
      Plan.Waiting = 2 * int64_t(Options.Jobs) + 2 * QueueCounts(*Db).Playing + 4;
      ScheduleStep(*Db, Board, Plan);
      // Tick 0 qualifies, so pruning is also due on the first pass after a start, not just an hour
      // later.
      if (Options.KeepReplays && Ticks % PruneEveryTicks == 0)
        PruneReplays(*Db, *Options.KeepReplays);
    } catch (const EDatabase& Error) {
      // A database error costs this pass alone; the server keeps answering and the loop tries
      // again after the next wait.
      std::cerr << "arena-server: " << Error.what() << '\n';
    }
  }
  // Set before the web server is stopped, so that workers can wind down meanwhile. Api.Finish
  // follows Http.Stop, when no server thread can hand it a further request.
  Stop = true;
  Http.Stop();
  Api.Finish();
  for (std::thread& Worker : Workers)
    Worker.join();
  return 0;
}

int Work(const TServerOptions& Options) {
  std::filesystem::path Cache = Options.Cache;
  if (Cache.empty()) {
    const char* Home = std::getenv("HOME");
    Cache = std::filesystem::path(Home ? Home : ".") / ".cache" / "arena-server";
  }
  std::filesystem::create_directories(Cache);
  Cache = std::filesystem::absolute(Cache);
  // The added "." makes parent_path in the check's message name the cache folder itself rather
  // than the folder above it.
  CheckDataFolder(Cache / ".");
  {
    const std::unique_ptr<TDatabase> Db = OpenCurrent(Options);
    // A worker never migrates; it demands the very version it was built with, older or newer being
    // refused. The enclosing block closes this connection before the workers start.
    if (StoredVersion(*Db, ServerSchema()) != ServerSchema().Version())
      throw EDatabase("the database has schema version " +
                      std::to_string(StoredVersion(*Db, ServerSchema())) + ", this worker knows " +
                      std::to_string(ServerSchema().Version()) + ": run the same release as serve");
  }
  const sigset_t Signals = StopSignals();
  const TWorkerSettings Settings = WorkerSettings(Options, Cache);
  std::atomic<bool> Stop = false;
  // At least one worker even for 0 jobs, unlike Serve, which may run with none and leave the
  // matches to other machines.
  std::vector<std::thread> Workers = StartWorkers(Settings, std::max(1u, Options.Jobs), Stop);
  std::cout << "arena-server: working for " << Options.Db << " with " << Workers.size()
            << " matches at once" << std::endl;
  // The main thread has nothing else to do here. The second is no delay in stopping, since a
  // signal ends the wait at once.
  while (!StopAsked(Signals, std::chrono::seconds(1))) {
  }
  Stop = true;
  for (std::thread& Worker : Workers)
    Worker.join();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const TServerOptions Options = ParseServerOptions(argc, argv);
  try {
    switch (Options.Command) {
      case TServerCommand::Init:
        return Init(Options);
      case TServerCommand::Serve:
        return Serve(Options);
      case TServerCommand::Work:
        return Work(Options);
      default:
        return AuthorCommand(Options);
    }
  } catch (const ERefused& Error) {
    std::cerr << "arena-server: " << Error.what() << '\n';
  } catch (const std::exception& Error) {
    std::cerr << "arena-server: " << Error.what() << '\n';
  }
  // Reached only after an exception was reported; a command that succeeds returns its own 0 above.
  return ExitProblem;
}
