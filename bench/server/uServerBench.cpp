// arena-server under load, against 127.0.0.1 only: 200 clients, each on a kept-alive
// connection, read the leaderboard (JSON and page) and match pages, each waiting 50 ms after an
// answer before it asks again (a page that polls, or a reader that clicks on: some 3000 requests
// a second in all), while an author uploads a new version every half second. Measured twice side by
// side: with matches played on every core, and with none (reading the matches played before).
// Reports requests a second, latency percentiles by kind, and matches a second. Bounded: two rounds
// of ten seconds.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "database/uDatabase.h"
#include "tests/support/uHttpClient.h"
#include "tournament/uChildProcess.h"

namespace {

using TClock = std::chrono::steady_clock;
// Each client is a thread of its own, so a round runs 200 reader threads beside the one that
// uploads.
constexpr int Clients = 200;
constexpr auto Round = std::chrono::seconds(10);
constexpr auto ThinkTime = std::chrono::milliseconds(50);

// Reads the bytes unchanged; a file that cannot be opened comes back as an empty string, not as an
// error.
std::string ReadFile(const std::filesystem::path& File) {
  std::ifstream Stream(File, std::ios::binary);
  return {std::istreambuf_iterator<char>(Stream), std::istreambuf_iterator<char>()};
}

int UploadOnce(uint16_t Port, const std::string& Token, const std::string& Name,
               const std::string& Bytes) {
  return Upload(Port, {Token, Name, "p.dll", Bytes}).Status;
}

struct TServerRun {
  pid_t Pid = -1;
  uint16_t Port = 0;
};

// Returns only once the server has printed its first line, from which the port is read, so a
// caller can connect at once. The caller owns the process and must end it with StopServer. Jobs
// goes to -j: 0 for the setup and the quiet round, the number of cores for the busy one.
TServerRun StartServer(const std::filesystem::path& Data, unsigned Jobs) {
  int Out[2];
  if (pipe2(Out, O_CLOEXEC) != 0) std::exit(1);
  std::vector<std::string> Argv = {ARENA_SERVER,    "serve",       "--data", Data.string(),
                                   "--listen",      "127.0.0.1:0", "-j",     std::to_string(Jobs),
                                   "--upload-rate", "1000"};
  // The pointers lead into the strings of Argv, which must not change or go away before execv.
  std::vector<char*> Pointers;
  for (std::string& Argument : Argv)
    Pointers.push_back(Argument.data());
  Pointers.push_back(nullptr);
  TServerRun Run;
  Run.Pid = fork();
  if (Run.Pid == 0) {
    // The kernel kills the server if the benchmark dies first, so an aborted run leaves none
    // behind.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The copy on descriptor 1 does not inherit O_CLOEXEC and survives execv, while both original
    // pipe ends close there.
    dup2(Out[1], 1);
    execv(Pointers[0], Pointers.data());
    // Leaves without running the exit handlers or flushing the stdio buffers that fork copied from
    // the parent.
    _exit(127);
  }
  // With the parent's write end still open, the read below would never see the end of the pipe if
  // the server died before printing a line.
  close(Out[1]);
  std::string Line;
  char C;
  while (read(Out[0], &C, 1) == 1 && C != '\n')
    Line += C;
  close(Out[0]);
  // The last colon is the one before the port, even if others come earlier in the line. A server
  // that failed to start gives an empty line, and so no colon.
  const size_t Colon = Line.rfind(':');
  if (Colon == std::string::npos) {
    std::fprintf(stderr, "arena-server did not start: %s\n", Line.c_str());
    std::exit(1);
  }
  Run.Port = uint16_t(std::stoi(Line.substr(Colon + 1)));
  return Run;
}

// Waits for the process to be gone, so that the next server on the same data directory does not
// overlap with this one.
void StopServer(const TServerRun& Run) {
  kill(Run.Pid, SIGTERM);
  waitpid(Run.Pid, nullptr, 0);
}

std::string Token(const std::filesystem::path& Data, const std::string& Name) {
  std::string Out = RunChild({ARENA_SERVER, "author", "add", Name, "--data", Data.string()}).Out;
  while (!Out.empty() && Out.back() == '\n')
    Out.pop_back();
  return Out;
}

// Kinds is not a request but the number of them; it sizes the arrays, and KindNames must keep the
// same order.
enum TKind { Leaderboard, LeaderboardPage, MatchPage, Kinds };
const char* const KindNames[Kinds] = {"GET /api/leaderboard", "GET / (the page)",
                                      "GET /matches/ID"};

// Requests and Latency cover only answers with status 200; the rest count in Failed alone.
struct TFigures {
  std::vector<double> Latency[Kinds];  // milliseconds
  int64_t Requests = 0;
  int64_t Failed = 0;
  int64_t Matches = 0;
  int64_t Uploads = 0;
  double Seconds = 0;
};

std::vector<int64_t> PlayedMatches(const std::filesystem::path& Data) {
  const std::unique_ptr<TDatabase> Db = OpenDatabase((Data / "server.sqlite").string(), false);
  std::vector<int64_t> Ids;
  for (const TRow& Row : Db->Query("SELECT id FROM matches WHERE state = 'done'"))
    Ids.push_back(Row.Integer(0));
  return Ids;
}

// Runs one server for one round. The readers collect figures of their own and merge them at the
// end; Figures is complete only after every thread is joined.
TFigures Measure(const std::filesystem::path& Data, unsigned Jobs, const std::string& Uploader,
                 const std::vector<std::string>& Versions) {
  const TServerRun Server = StartServer(Data, Jobs);
  // Let the first matches be played, so that there are match pages to read.
  std::this_thread::sleep_for(std::chrono::seconds(2));
  TFigures Figures;
  std::mutex Mutex;
  std::atomic<bool> Stop = false;
  // Read once before the threads start and never changed after, so the clients share it without a
  // lock. Its size is also the baseline: matches finished during the warm-up are not counted.
  const std::vector<int64_t> Played = PlayedMatches(Data);
  const size_t MatchesBefore = Played.size();
  std::vector<std::thread> Threads;
  for (int Client = 0; Client < Clients; ++Client)
    Threads.emplace_back([&, Client] {
      TFigures Own;
      auto Connection = std::make_unique<THttpConnection>(Server.Port);
      // Starting at the client's number spreads the kinds over the clients. Of four steps two read
      // the leaderboard, one the page and one a match: with 10 matches played, I = 23 gives 23 % 4
      // = 3, a match page, and 23 % 10 = 3, the fourth id.
      for (int64_t I = Client; !Stop; ++I) {
        const TKind Kind = TKind(I % 4 == 3   ? MatchPage
                                 : I % 4 == 2 ? LeaderboardPage
                                              : Leaderboard);
        const std::string Path =
            Kind == Leaderboard ? "/api/leaderboard"
            : Kind == LeaderboardPage
                ? "/"
                : "/matches/" +
                      std::to_string(Played.empty() ? 1 : Played[size_t(I) % Played.size()]);
        const auto Start = TClock::now();
        const int Status = Connection->Exchange("GET", Path).Status;
        const double Elapsed =
            std::chrono::duration<double, std::milli>(TClock::now() - Start).count();
        // A failed exchange leaves no latency, and the next step goes over a new connection.
        if (Status != 200) {
          ++Own.Failed;
          Connection = std::make_unique<THttpConnection>(Server.Port);
          continue;
        }
        ++Own.Requests;
        Own.Latency[Kind].push_back(Elapsed);
        std::this_thread::sleep_for(ThinkTime);
      }
      Connection.reset();
      // Taken once per client, after its loop, so that waiting for the lock never falls into a
      // measured latency.
      std::lock_guard Lock(Mutex);
      Figures.Requests += Own.Requests;
      Figures.Failed += Own.Failed;
      for (int K = 0; K < Kinds; ++K)
        Figures.Latency[K].insert(Figures.Latency[K].end(), Own.Latency[K].begin(),
                                  Own.Latency[K].end());
    });
  Threads.emplace_back([&] {
    for (size_t I = 0; !Stop; ++I) {
      // Only this thread writes Uploads, and it is read after the join, so it needs no lock. The
      // comparison adds 1 for status 201 and 0 otherwise.
      Figures.Uploads +=
          UploadOnce(Server.Port, Uploader, "climber", Versions[I % Versions.size()]) == 201;
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
  });
  const auto Start = TClock::now();
  std::this_thread::sleep_for(Round);
  Stop = true;
  for (std::thread& Thread : Threads)
    Thread.join();
  // Taken after the joins, so the rates also cover the time in which the threads finish their last
  // request and sleep.
  Figures.Seconds = std::chrono::duration<double>(TClock::now() - Start).count();
  Figures.Matches = int64_t(PlayedMatches(Data).size() - MatchesBefore);
  StopServer(Server);
  return Figures;
}

// Takes the value at the rounded-down index, without interpolation: of 10 values, 0.5 gives index
// 5 and 0.99 gives index 9. The cap keeps a fraction of 1 inside the vector.
double Percentile(std::vector<double> Values, double Fraction) {
  if (Values.empty()) return 0;
  std::sort(Values.begin(), Values.end());
  return Values[std::min(Values.size() - 1, size_t(Fraction * double(Values.size())))];
}

void Report(const char* Title, const TFigures& Figures) {
  std::printf("%s: %.0f requests/s (%lld failed), %.1f matches/s, %lld uploads\n", Title,
              double(Figures.Requests) / Figures.Seconds, static_cast<long long>(Figures.Failed),
              double(Figures.Matches) / Figures.Seconds, static_cast<long long>(Figures.Uploads));
  for (int K = 0; K < Kinds; ++K)
    std::printf("  %-22s median %6.2f ms   p99 %6.2f ms   (%zu requests)\n", KindNames[K],
                Percentile(Figures.Latency[K], 0.5), Percentile(Figures.Latency[K], 0.99),
                Figures.Latency[K].size());
}

}  // namespace

int main() {
  std::string Template =
      (std::filesystem::temp_directory_path() / "arena-server-bench-XXXXXX").string();
  // mkdtemp writes the name it chose over the X's, so Template then holds the real folder.
  if (!mkdtemp(Template.data())) return 1;
  const std::filesystem::path Data = std::filesystem::path(Template) / "data";
  RunChild({ARENA_SERVER, "init", "--data", Data.string()});
  // hardware_concurrency may return 0 when the number is unknown.
  const unsigned Cores = std::max(1u, std::thread::hardware_concurrency());
  {
    // The three players go in while no matches are played, and this server stops before the first
    // round opens the same data.
    const TServerRun Server = StartServer(Data, 0);
    for (const char* Name : {"idle", "rusher", "tactician"})
      UploadOnce(Server.Port, Token(Data, std::string("author-") + Name), Name,
                 ReadFile(std::string(ARENA_PLAYERS_DIR) + "/" + Name + ".dll"));
    StopServer(Server);
  }
  const std::string Uploader = Token(Data, "uploader");
  std::vector<std::string> Versions;
  for (const char* Name : {"idle", "rusher", "tactician"})
    Versions.push_back(ReadFile(std::string(ARENA_PLAYERS_DIR) + "/" + Name + ".dll"));
  std::printf(
      "arena-server, %d clients on kept-alive connections, %lld ms between an answer and the next "
      "request, %u cores, %lld s a round\n",
      Clients, static_cast<long long>(ThinkTime.count()), Cores,
      static_cast<long long>(Round.count()));
  // Busy first: the quiet round then reads the pages of the matches it played.
  const TFigures Busy = Measure(Data, Cores, Uploader, Versions);
  const TFigures Quiet = Measure(Data, 0, Uploader, Versions);
  Report("no matches running", Quiet);
  Report("matches on every core (-j cores)", Busy);
  std::printf("p99 of the leaderboard, busy / quiet: %.2f\n",
              Percentile(Busy.Latency[Leaderboard], 0.99) /
                  std::max(1e-9, Percentile(Quiet.Latency[Leaderboard], 0.99)));
  // With an error code, remove_all reports a failure there instead of throwing, and the run still
  // ends normally.
  std::error_code Error;
  std::filesystem::remove_all(Template, Error);
  return 0;
}
