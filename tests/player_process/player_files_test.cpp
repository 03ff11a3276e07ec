// The player files and options of arena-run that concern players' processes: a named file that
// cannot serve loses for its team whichever way the players run, the limits take only sound values,
// and a player's output goes to standard error by team or to a file per team.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "tests/player_process/uRunArena.h"

namespace {

TEST(PlayerFiles, ANamedFileThatCannotServeLosesTheMatchForItsTeam) {
  TScratchFolder Scratch;
  const auto Text = Scratch.Path() / "notes.dll";
  std::ofstream(Text) << "no library\n";
  struct TCase {
    std::filesystem::path File;
    const char* Reason;
  };
  const TCase Cases[] = {
      {Text, "cannot be loaded"},
      {HostilePlayer("hp_no_proceed"), "does not export \"Proceed2\""},
      {HostilePlayer("hp_mangled"),
       "does not export \"Proceed2\"; it exports the C++ function \"Proceed2(IUnitList<IWarUnit> "
       "const*, IUnitList<IEnemyWarUnit> const*, IWarField*)\": declare it extern \"C\""},
  };
  for (const TCase& Case : Cases)
    for (const bool InProcess : {false, true}) {
      std::vector<std::string> Words = {SamplePlayer("idle"), Case.File};
      if (InProcess) Words.insert(Words.begin(), "--in-process");
      const TProgramRun Run = RunArena(Words);
      ASSERT_EQ(Run.Status, 0) << Case.File << " " << Run.Err;
      const auto Report = nlohmann::json::parse(Run.Out);
      EXPECT_EQ(Report.at("outcome"), "forfeit") << Run.Out;
      EXPECT_EQ(Report.at("winner"), 1) << Run.Out;
      EXPECT_EQ(Report.at("rounds"), 0) << Run.Out;
      const auto& Fault = Report.at("fault");
      EXPECT_EQ(Fault.at("team"), 2) << Run.Out;
      EXPECT_EQ(Fault.at("player"), Case.File.filename().string()) << Run.Out;
      EXPECT_EQ(Fault.at("entry"), "load") << Run.Out;
      EXPECT_NE(Fault.at("reason").get<std::string>().find(Case.Reason), std::string::npos)
          << Run.Out;
    }
}

// A player named through ".." or a link plays from where the path leads, as outside the sandbox:
// from the current folder, which the sandbox's view keeps, and through a link to a folder, where
// ".." leads to the link's target's parent.
TEST(PlayerFiles, APathWithDotDotOrALinkLoads) {
  TScratchFolder Scratch;
  const std::filesystem::path Folder = Scratch.Path();
  // Readable by nobody, whom a player of root runs as, also where there is no view of the files.
  std::filesystem::permissions(
      Folder, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                  std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                  std::filesystem::perms::others_exec);
  std::filesystem::create_directories(Folder / "lib" / "deep");
  std::filesystem::create_directories(Folder / "here");
  std::filesystem::copy_file(SamplePlayer("rusher"), Folder / "lib" / "rusher.dll");
  std::filesystem::create_directory_symlink(Folder / "lib" / "deep", Folder / "link");
  for (const std::string& Named :
       {std::string("../lib/rusher.dll"), (Folder / "here" / ".." / "lib" / "rusher.dll").string(),
        (Folder / "link" / ".." / "rusher.dll").string()}) {
    const TProgramRun Run =
        RunShell("cd " + Quoted((Folder / "here").string()) + " && " + Quoted(ARENA_RUN) +
                 " --turn-budget 60000 --setup-budget 60000 " + Quoted(Named) + " " +
                 Quoted(SamplePlayer("idle").string()));
    ASSERT_EQ(Run.Status, 0) << Named << ": " << Run.Err;
    const auto Report = nlohmann::json::parse(Run.Out);
    EXPECT_EQ(Report.at("outcome"), "finished") << Named << ": " << Run.Out;
    EXPECT_EQ(Report.at("winner"), 1) << Named << ": " << Run.Out;
  }
}

// A player loads from a folder of any name, in the system's temporary folder, over which its
// view has a /tmp of its own, or outside it, named from elsewhere or from its own folder.
TEST(PlayerFiles, APlayerInAFolderOfAnyNameLoads) {
  TScratchFolder InTmp, Outside(std::filesystem::current_path());
  const struct {
    const char* What;
    std::filesystem::path Folder;
    bool FromItsFolder;
  } Cases[] = {
      {"a space and letters beyond ASCII", InTmp / "a b \u00fc\u00df", false},
      {"named as the view's own folders", InTmp / "tmp" / "proc" / "usr" / "etc", false},
      {"outside /tmp", Outside / "a b", false},
      {"outside /tmp, from its own folder", Outside.Path(), true},
      {"ten folders deep, from its own folder", InTmp / "1/2/3/4/5/6/7/8/9/10", true},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.What);
    std::filesystem::create_directories(Case.Folder);
    const std::filesystem::path Library = Case.Folder / "rusher.dll";
    std::filesystem::copy_file(SamplePlayer("rusher"), Library,
                               std::filesystem::copy_options::overwrite_existing);
    const TProgramRun Run =
        RunShell("cd " + Quoted((Case.FromItsFolder ? Case.Folder : InTmp.Path()).string()) +
                 " && " + Quoted(ARENA_RUN) + " --turn-budget 60000 --setup-budget 60000 " +
                 Quoted(Case.FromItsFolder ? std::string("rusher.dll") : Library.string()) + " " +
                 Quoted(SamplePlayer("idle").string()));
    ASSERT_EQ(Run.Status, 0) << Run.Err;
    const auto Report = nlohmann::json::parse(Run.Out);
    EXPECT_EQ(Report.at("outcome"), "finished") << Run.Out;
    EXPECT_EQ(Report.at("winner"), 1) << Run.Out;
  }
}

TEST(PlayerFiles, LimitsTakeWholeNumbersInRange) {
  for (const std::vector<std::string>& Words : std::vector<std::vector<std::string>>{
           {"--turn-budget", "0"},
           {"--turn-budget", "10ms"},
           {"--setup-budget", "-5"},
           {"--memory-limit", "99999999999"},
           {"--player-output", "/no/such/folder"},
           {"--turn-budget"},
       }) {
    const TProgramRun Run = RunArena(Words);
    EXPECT_EQ(Run.Status, 2) << Words[0];
    EXPECT_NE(Run.Err.find(Words[0]), std::string::npos) << Run.Err;
  }
}

TEST(PlayerFiles, PlayerOutputGoesToStandardErrorByTeamOrToAFilePerTeam) {
  const std::vector<std::string> Players = {HostilePlayer("hp_talk"), HostilePlayer("hp_talk")};
  const TProgramRun Prefixed = RunArena(Players);
  ASSERT_EQ(Prefixed.Status, 0) << Prefixed.Err;
  EXPECT_NE(Prefixed.Err.find("[team 1] out: team 1\n"), std::string::npos) << Prefixed.Err;
  EXPECT_NE(Prefixed.Err.find("[team 2] err: team 2\n"), std::string::npos) << Prefixed.Err;
  EXPECT_EQ(Prefixed.Out.find("team"), std::string::npos) << "only the report on stdout";

  TScratchFolder Folder;
  std::vector<std::string> Words = {"--player-output", Folder.Path().string()};
  Words.insert(Words.end(), Players.begin(), Players.end());
  const TProgramRun ToFiles = RunArena(Words);
  ASSERT_EQ(ToFiles.Status, 0) << ToFiles.Err;
  EXPECT_EQ(ToFiles.Err.find("[team"), std::string::npos) << ToFiles.Err;
  for (const int Team : {1, 2}) {
    const std::string Log = ReadWhole(Folder.Path() / ("team-" + std::to_string(Team) + ".log"));
    const std::string Name = "team " + std::to_string(Team);
    EXPECT_NE(Log.find("out: " + Name + "\n"), std::string::npos) << Log;
    EXPECT_NE(Log.find("err: " + Name + "\n"), std::string::npos) << Log;
  }
  EXPECT_EQ(nlohmann::json::parse(ToFiles.Out), nlohmann::json::parse(Prefixed.Out));
}

}  // namespace
