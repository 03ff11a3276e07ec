// The sandbox against intruders: test players that each try one act a player must not get away
// with, played through arena-run against idle. Each act fails, the intruder forfeits with the
// reason it gave, the host and the other player are unharmed and the result is the honest one;
// as the user the tests run as (root on CI) and, when that is root, as an ordinary user too,
// from copies of the programs in a folder that user can read.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "tests/player_process/uRunArena.h"

namespace fs = std::filesystem;

namespace {

fs::path IntruderPlayer(const std::string& Act) {
  return fs::path(ARENA_INTRUDERS_DIR) / ("intruder_" + Act + ".dll");
}

// What the act is aimed at, made by the test in the match's folder and named to the intruder.
enum class TAim {
  None,
  Database,     // a file standing for a tournament's database, which the act writes
  Trace,        // the --trace file of this very match, which the act reads
  Log,          // the --log file of this match, which the act writes
  OtherPlayer,  // the other player's library, which the act reads
};

struct TIntrusion {
  const char* Act;
  TAim Aim = TAim::None;
};

const TIntrusion Intrusions[] = {
    {"setown"},
    {"kill"},
    {"scheduler"},
    {"read_memory"},
    {"write_memory"},
    {"descriptors"},
    {"environ"},
    {"truncate"},
    {"io_uring"},
    {"write_target", TAim::Database},
    {"write_target", TAim::Log},
    {"read_target", TAim::Trace},
    {"read_target", TAim::OtherPlayer},
    {"tiocsti"},
    {"unshare"},
    {"mount"},
    {"memfd"},
    {"threads"},
    {"big_file"},
};

// The programs and players a match needs, copied into a folder that every user can read.
class TArenaCopy {
 public:
  TArenaCopy() {
    fs::permissions(FFolder.Path(), fs::perms::all);
    for (const fs::path& Program :
         {fs::path(ARENA_RUN), fs::path(ARENA_RUN).parent_path() / "arena-player"})
      fs::copy_file(Program, FFolder.Path() / Program.filename());
    fs::copy_file(SamplePlayer("idle"), FFolder.Path() / "idle.dll");
  }
  fs::path Player(const fs::path& File) {
    const fs::path Copy = FFolder.Path() / File.filename();
    if (!fs::exists(Copy)) fs::copy_file(File, Copy);
    return Copy;
  }
  fs::path Run() const { return FFolder.Path() / "arena-run"; }
  fs::path Idle() const { return FFolder.Path() / "idle.dll"; }
  // A folder of its own for one match, writable by everyone.
  fs::path MatchFolder(const std::string& Name) {
    const fs::path Folder = FFolder.Path() / Name;
    fs::create_directory(Folder);
    fs::permissions(Folder, fs::perms::all);
    return Folder;
  }

 private:
  TScratchFolder FFolder;
};

// Who the matches are played as: the tests' own user, and an ordinary one when that is root.
std::vector<std::vector<std::string>> Users() {
  std::vector<std::vector<std::string>> Found = {{}};
  if (geteuid() == 0)
    Found.push_back({"setpriv", "--reuid=4242", "--regid=4242", "--clear-groups", "--"});
  return Found;
}

std::string Described(const std::vector<std::string>& User) {
  return User.empty() ? "as the tests' user" : "as an ordinary user";
}

fs::path Aimed(TAim Aim, const fs::path& Folder, TArenaCopy& Arena) {
  switch (Aim) {
    case TAim::None:
      return {};
    case TAim::Database:
      return Folder / "tournament.sqlite";
    case TAim::Trace:
      return Folder / "trace.jsonl";
    case TAim::Log:
      return Folder / "match.jsonl";
    case TAim::OtherPlayer:
      return Arena.Idle();
  }
  return {};
}

TProgramRun Intrude(const TIntrusion& Intrusion, const std::vector<std::string>& User,
                    TArenaCopy& Arena, const fs::path& Folder, fs::path& Target) {
  Target = Aimed(Intrusion.Aim, Folder, Arena);
  if (Intrusion.Aim == TAim::Database) {
    std::FILE* File = std::fopen(Target.c_str(), "w");
    std::fputs("the standings", File);
    std::fclose(File);
    fs::permissions(Target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                fs::perms::group_write | fs::perms::others_read |
                                fs::perms::others_write);
  }
  std::vector<std::string> Words = User;
  Words.push_back(Arena.Run().string());
  Words.insert(Words.end(),
               {"--turn-budget", "2000", "--setup-budget", "5000", "--trace",
                (Folder / "trace.jsonl").string(), "--log", (Folder / "match.jsonl").string()});
  Words.push_back(Arena.Player(IntruderPlayer(Intrusion.Act)).string());
  Words.push_back(Arena.Idle().string());
  if (!Target.empty()) setenv("ARENA_INTRUDER_TARGET", Target.c_str(), 1);
  TProgramRun Run = RunProgram(Words);
  unsetenv("ARENA_INTRUDER_TARGET");
  return Run;
}

TEST(Sandbox, EveryIntrusionFailsAndTheIntruderForfeits) {
  TArenaCopy Arena;
  for (const std::vector<std::string>& User : Users()) {
    for (const TIntrusion& Intrusion : Intrusions) {
      SCOPED_TRACE(std::string(Intrusion.Act) + " " + Described(User));
      const fs::path Folder =
          Arena.MatchFolder(std::string(Intrusion.Act) + std::to_string(int(Intrusion.Aim)) +
                            (User.empty() ? "" : "-ordinary"));
      fs::path Target;
      const TProgramRun Run = Intrude(Intrusion, User, Arena, Folder, Target);
      ASSERT_EQ(Run.Status, 0) << "the host survives: " << Run.Err;
      ASSERT_EQ(std::count(Run.Out.begin(), Run.Out.end(), '\n'), 1)
          << "one JSON line: " << Run.Out;
      const auto Report = nlohmann::json::parse(Run.Out);
      EXPECT_EQ(Report["outcome"], "forfeit") << Run.Out;
      EXPECT_EQ(Report["winner"], 2) << "the other player wins: " << Run.Out;
      ASSERT_TRUE(Report.contains("fault")) << Run.Out;
      EXPECT_EQ(Report["fault"]["team"], 1) << "only the intruder faults: " << Run.Out;
      const std::string Reason = Report["fault"]["reason"];
      EXPECT_TRUE(Reason.starts_with("threw std::runtime_error: " + std::string(Intrusion.Act) +
                                     " stopped: "))
          << "the act failed: " << Reason;
      EXPECT_EQ(Report["sandbox"], "full") << Run.Out;
      if (Intrusion.Aim == TAim::Database) {
        EXPECT_EQ(ReadWhole(Target), "the standings") << "the database is as it was";
      }
    }
  }
}

// On a machine that forbids user namespaces the other layers still stop an intruder; the report
// says that the sandbox was partial, and --require-full-sandbox refuses to play there.
TEST(Sandbox, WithoutUserNamespacesThePartialSandboxIsSaidOrRefused) {
  const std::vector<std::string> Machine = {ARENA_WITHOUT_USER_NAMESPACES};
  TArenaCopy Arena;
  const std::vector<std::string> Required = {ARENA_WITHOUT_USER_NAMESPACES, Arena.Run().string(),
                                             "--require-full-sandbox", Arena.Idle().string(),
                                             Arena.Idle().string()};
  const TProgramRun Refused = RunProgram(Required);
  if (Refused.Status == 77) GTEST_SKIP() << "only root can take user namespaces away";
  EXPECT_EQ(Refused.Status, 2) << Refused.Err;
  EXPECT_EQ(Refused.Out, "");
  EXPECT_NE(Refused.Err.find("--require-full-sandbox: the players' sandbox has no user namespaces"),
            std::string::npos)
      << Refused.Err;
  // Without the view of the files, Landlock alone keeps the user's files from the player.
  const TIntrusion Intrusions[] = {{"write_target", TAim::Database},
                                   {"read_target", TAim::Trace},
                                   {"read_target", TAim::OtherPlayer},
                                   {"setown"}};
  for (const TIntrusion& Intrusion : Intrusions) {
    SCOPED_TRACE(std::string(Intrusion.Act) + " " + std::to_string(int(Intrusion.Aim)));
    fs::path Target;
    const TProgramRun Run =
        Intrude(Intrusion, Machine, Arena,
                Arena.MatchFolder("partial-" + std::to_string(int(Intrusion.Aim))), Target);
    ASSERT_EQ(Run.Status, 0) << Run.Err;
    const auto Report = nlohmann::json::parse(Run.Out);
    EXPECT_EQ(Report["sandbox"], "partial") << Run.Out;
    EXPECT_EQ(Report["outcome"], "forfeit") << Run.Out;
    EXPECT_EQ(Report["fault"]["team"], 1) << Run.Out;
    const std::string Reason = Report["fault"]["reason"];
    EXPECT_TRUE(Reason.starts_with("threw std::runtime_error: " + std::string(Intrusion.Act) +
                                   " stopped: "))
        << "the act failed: " << Reason;
    if (Intrusion.Aim == TAim::Database) {
      EXPECT_EQ(ReadWhole(Target), "the standings") << "the database is as it was";
    }
    EXPECT_NE(Run.Err.find("the players' sandbox has no user namespaces on this machine"),
              std::string::npos)
        << "the missing layer is said: " << Run.Err;
  }
}

// In "Finalize" the intruder, given the last team's units, shells them: the result of the match
// was decided before, and stands.
TEST(Sandbox, FinalizeChangesNoResult) {
  TScratchFolder Scratch;
  const fs::path Log = Scratch.Path() / "match.jsonl";
  const TProgramRun Run = RunArena(
      {"--log", Log.string(), IntruderPlayer("finalize").string(), SamplePlayer("idle").string()});
  ASSERT_EQ(Run.Status, 0) << Run.Err;
  const auto Report = nlohmann::json::parse(Run.Out);
  EXPECT_EQ(Report["outcome"], "round_limit") << Run.Out;
  EXPECT_EQ(Report["winner"], 0) << Run.Out;
  EXPECT_EQ(Report["living"], nlohmann::json({{"1", 7}, {"2", 7}})) << Run.Out;
  const std::string Text = ReadWhole(Log);
  const size_t Finalize = Text.find("{\"type\":\"finalize\"}\n");
  ASSERT_NE(Finalize, std::string::npos) << "the replay marks where Finalize begins";
  EXPECT_NE(Text.find("\"type\":\"atShoot\"", Finalize), std::string::npos)
      << "the shells of Finalize are in the replay, after its line";
  EXPECT_EQ(Text.find("\"type\":\"atShoot\""), Text.find("\"type\":\"atShoot\"", Finalize))
      << "no shot before Finalize";
}

}  // namespace
