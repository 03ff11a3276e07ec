// The server on many machines: a real PostgreSQL server, serve scheduling and two workers
// playing, one of them killed with SIGKILL in the middle of a match. Every scheduled match is
// stored exactly once, and the standings are those of the same matches played by serve alone on
// SQLite.
#include <gtest/gtest.h>
#include <signal.h>

#include "database/uDatabase.h"
#include "tests/server/uPostgresServer.h"
#include "tests/server/uServerFixture.h"

namespace {

// Four players, one of which takes a while to get ready: its matches last long enough for a
// worker to be caught playing one.
const std::vector<std::pair<std::string, std::filesystem::path>>& Entries() {
  static const std::vector<std::pair<std::string, std::filesystem::path>> Players = {
      {"idle", SamplePlayer("idle")},
      {"rusher", SamplePlayer("rusher")},
      {"tactician", SamplePlayer("tactician")},
      {"sluggish", ServerTestPlayer("sp_sluggish")}};
  return Players;
}
constexpr size_t Matches = 12;  // four players, each pairing once on each side

void UploadAll(const std::vector<std::string>& Where, uint16_t Port) {
  for (const auto& [Name, File] : Entries()) {
    const THttpAnswer Answer = Upload(
        Port, {AddAuthor(Where, "author-" + Name), Name, File.filename().string(), ReadFile(File)});
    ASSERT_EQ(Answer.Status, 201) << Name << ": " << Answer.Body;
  }
}

int64_t Count(TDatabase& Db, const std::string& Sql) {
  return Db.Query(Sql).front().Integer(0);
}

bool AllPlayed(TDatabase& Db) {
  return Count(Db, "SELECT count(*) FROM matches WHERE state = 'done'") == int64_t(Matches);
}

// What two servers' standings must agree on: everything but the order of equals.
nlohmann::json Standings(uint16_t Port) {
  nlohmann::json Players = Get(Port, "/api/leaderboard").Json()["players"];
  std::sort(Players.begin(), Players.end(),
            [](const nlohmann::json& A, const nlohmann::json& B) { return A["name"] < B["name"]; });
  return Players;
}

// Every player has played each other on both sides, as the leaderboard shows it.
bool Settled(uint16_t Port) {
  const nlohmann::json Players = Standings(Port);
  return Players.size() == Entries().size() &&
         std::all_of(Players.begin(), Players.end(), [](const nlohmann::json& Player) {
           return Player["played"] == int(2 * (Entries().size() - 1));
         });
}

const std::vector<std::string> ServeOptions = {"--schedule", "round-robin", "--lease", "2"};

TEST(ServerOnManyMachines, AKilledWorkerLosesNothingAndEachResultIsStoredOnce) {
  TScratchFolder Scratch;
  TPostgresServer Postgres(Scratch / "postgres");
  ASSERT_TRUE(Postgres.Running() && Postgres.Problem().empty()) << Postgres.Problem();
  const std::unique_ptr<TDatabase> Db = OpenDatabase(Postgres.Address(), false);
  EXPECT_FALSE(Db->ReadOnly()) << "a primary server takes writes";
  const TChildResult Init =
      ServerCommand({"init", "--data", Scratch / "data", "--db", Postgres.Address()});
  ASSERT_EQ(Init.ExitStatus, 0) << Init.Err;

  nlohmann::json Shared;
  {
    std::vector<std::string> Options = {"-j", "0", "--db", Postgres.Address()};
    Options.insert(Options.end(), ServeOptions.begin(), ServeOptions.end());
    Options.insert(Options.end(), AmpleBudgets.begin(), AmpleBudgets.end());
    TServer Server(Scratch / "data", Options);
    ASSERT_NO_FATAL_FAILURE(UploadAll({"--db", Postgres.Address()}, Server.Port()));
    const auto Worker = [&](const std::string& Cache) {
      return std::make_unique<TServerProcess>(
          std::vector<std::string>{"work", "--db", Postgres.Address(), "-j", "2", "--cache",
                                   Scratch / Cache, "--lease", "2", "--python", Python()});
    };
    std::unique_ptr<TServerProcess> Doomed = Worker("cache-1");
    const std::string Mark = "-" + std::to_string(Doomed->Pid()) + "-";
    ASSERT_TRUE(WaitFor([&] {
      return Count(*Db, "SELECT count(*) FROM matches WHERE state = 'playing' AND worker LIKE '%" +
                            Mark + "%'") > 0;
    })) << "the first worker plays";
    Doomed->Kill(SIGKILL);
    const std::unique_ptr<TServerProcess> Survivor = Worker("cache-2");
    ASSERT_TRUE(WaitFor([&] { return AllPlayed(*Db); }));
    ASSERT_TRUE(WaitFor([&] { return Settled(Server.Port()); }));
    Shared = Standings(Server.Port());
  }
  for (const TRow& Row : Db->Query("SELECT id, error FROM matches WHERE outcome = 'error'"))
    ADD_FAILURE() << "match " << Row.Text(0) << " could not be played: " << Row.Text(1);
  std::string Faults;
  for (const TRow& Row : Db->Query("SELECT id, fault FROM matches WHERE fault IS NOT NULL"))
    Faults += "\n  match " + Row.Text(0) + ": " + Row.Text(1);
  EXPECT_EQ(Count(*Db, "SELECT count(*) FROM matches"), int64_t(Matches))
      << "nothing was scheduled twice";
  EXPECT_EQ(Count(*Db,
                  "SELECT count(*) FROM (SELECT DISTINCT team1, team2, army1, army2, map FROM "
                  "matches) AS distinct_matches"),
            int64_t(Matches));
  EXPECT_GE(Count(*Db, "SELECT count(*) FROM matches WHERE attempts > 1"), 1)
      << "the killed worker's match was played again";
  EXPECT_EQ(Count(*Db, "SELECT count(*) FROM replays"), int64_t(Matches)) << "one replay each";
  EXPECT_EQ(Count(*Db, "SELECT count(*) FROM matches WHERE machine IS NULL"), 0)
      << "every result names its machine";

  TScratchFolder Alone;
  ASSERT_EQ(ServerCommand({"init", "--data", Alone / "data"}).ExitStatus, 0);
  std::vector<std::string> Options = {"-j", "4"};
  Options.insert(Options.end(), ServeOptions.begin(), ServeOptions.end());
  Options.insert(Options.end(), AmpleBudgets.begin(), AmpleBudgets.end());
  TServer Server(Alone / "data", Options);
  ASSERT_NO_FATAL_FAILURE(UploadAll({"--data", Alone / "data"}, Server.Port()));
  ASSERT_TRUE(WaitFor([&] { return Settled(Server.Port()); }));
  EXPECT_EQ(Standings(Server.Port()), Shared) << "faults of the shared run:" << Faults;
}

}  // namespace
