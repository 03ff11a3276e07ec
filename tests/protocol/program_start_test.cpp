// How a protocol player's program is named, each through the real arena-run against idle from a
// folder of its own: by a name found in PATH, by a path through "..", as a script whose "#!" line
// names its interpreter or "/usr/bin/env" and a name. Each plays; a script whose interpreter cannot
// run in the sandbox, and a shell script that starts the interpreter, forfeit with the reason that
// says what to name instead.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "tests/protocol/uProtocolPlayers.h"

namespace {

namespace fs = std::filesystem;

// Executable by everyone: under root the program runs as nobody.
constexpr fs::perms Executable = fs::perms::owner_all | fs::perms::group_read |
                                 fs::perms::group_exec | fs::perms::others_read |
                                 fs::perms::others_exec;

// A copy of the kit's rusher with First as its first line.
void WriteScript(const fs::path& File, const std::string& First) {
  std::ofstream(File) << First << "\n" << ReadWhole(PythonRusher());
  fs::permissions(File, Executable);
}

TEST(ProgramStart, ScriptsAndPathsPlayOrSayWhatToNameInstead) {
  UsePythonKit();
  TScratchFolder Scratch;
  const fs::path Folder = Scratch.Path(), Python = ARENA_PYTHON;
  fs::create_directories(Folder / "here");
  // A folder of PATH before the interpreter's, where it is not: the shell looks there first.
  fs::create_directories(Folder / "nothing");
  WriteScript(Folder / "bot.py", "# the rusher");
  WriteScript(Folder / "direct.py", "#!" + Python.string());
  WriteScript(Folder / "env.py", "#!/usr/bin/env " + Python.filename().string());
  WriteScript(Folder / "nested.py", "#!" + (Folder / "direct.py").string());
  std::ofstream(Folder / "shim.sh")
      << "#!/bin/sh\nexec " << Python << " \"$(dirname \"$0\")/bot.py\"\n";
  fs::permissions(Folder / "shim.sh", Executable);
  const struct {
    std::string Player;
    const char* Reason;  // in the forfeit's reason; none: the rusher plays and wins
  } Cases[] = {
      {"cmd:" + Python.filename().string() + " ../bot.py", nullptr},
      {"cmd:" + Python.string() + " " + (Folder / "here" / ".." / "bot.py").string(), nullptr},
      {"cmd:../direct.py", nullptr},
      {"cmd:../env.py", nullptr},
      {"cmd:../nested.py",
       "; the sandbox lets a program execute only itself and the interpreter its \"#!\" line "
       "names"},
      {"cmd:../shim.sh",
       "(tried to start a process, which the sandbox forbids; name the "
       "interpreter itself, e.g. /usr/bin/python3)"},
  };
  const std::string Path =
      (Folder / "nothing").string() + ":" + Python.parent_path().string() + ":/usr/bin:/bin";
  for (const auto& Case : Cases) {
    const TProgramRun Run =
        RunShell("cd " + Quoted((Folder / "here").string()) + " && PATH=" + Quoted(Path) + " " +
                 Quoted(ARENA_RUN) + " --turn-budget 60000 --setup-budget 60000 " +
                 Quoted(Case.Player) + " " + Quoted(SamplePlayer("idle").string()));
    ASSERT_EQ(Run.Status, 0) << Case.Player << ": " << Run.Err;
    const auto Report = nlohmann::json::parse(Run.Out);
    if (!Case.Reason) {
      EXPECT_EQ(Report.at("outcome"), "finished") << Case.Player << ": " << Run.Out << Run.Err;
      EXPECT_EQ(Report.at("winner"), 1) << Case.Player << ": " << Run.Out;
      continue;
    }
    EXPECT_EQ(Report.at("outcome"), "forfeit") << Case.Player << ": " << Run.Out;
    const std::string Reason = Report.at("fault").at("reason");
    EXPECT_NE(Reason.find(Case.Reason), std::string::npos) << Case.Player << ": " << Reason;
  }
}

}  // namespace
