// arena run as the real program: without an X display --help and --version print and end, and
// the window that cannot open says why in one line instead of aborting; with pictures and a font
// it cannot use, it names each one once and opens its window all the same.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/uVersion.h"
#include "tests/support/uProgramRun.h"

namespace {

// Runs arena with Environment (env's own arguments) and Arguments, with a time limit so that a
// program that hangs fails instead of stalling the suite.
TProgramRun RunArena(const std::string& Environment, const std::string& Arguments) {
  return RunShell("env -u QT_QPA_PLATFORM " + Environment + " timeout 30 " + Quoted(ARENA_PROGRAM) +
                  " " + Arguments);
}

TEST(ArenaCommandLine, WithoutADisplayTheProgramSaysSoInOneLine) {
  struct TCase {
    const char* Environment;
    const char* Arguments;
    const char* Said;
  };
  const TCase Cases[] = {
      {"-u DISPLAY", "", "DISPLAY is not set"},
      {"DISPLAY=", "", "DISPLAY is not set"},
      {"DISPLAY=:7777", "", "':7777' cannot be reached"},
      {"-u DISPLAY", "-display :7778", "':7778' cannot be reached"},
  };
  for (const TCase& Case : Cases) {
    const TProgramRun Run = RunArena(Case.Environment, Case.Arguments);
    const std::string Where = std::string(Case.Environment) + " " + Case.Arguments;
    EXPECT_EQ(Run.Status, 1) << Where << ": " << Run.Err;
    EXPECT_EQ(Run.Out, "") << Where;
    EXPECT_NE(Run.Err.find("needs an X display"), std::string::npos) << Where << ": " << Run.Err;
    EXPECT_NE(Run.Err.find(Case.Said), std::string::npos) << Where << ": " << Run.Err;
    EXPECT_EQ(Run.Err.find('\n'), Run.Err.size() - 1) << Where << ": one line: " << Run.Err;
  }
}

TEST(ArenaCommandLine, HelpAndVersionNeedNoDisplay) {
  const TProgramRun Version = RunArena("-u DISPLAY", "--version");
  EXPECT_EQ(Version.Status, 0) << Version.Err;
  EXPECT_EQ(Version.Out, std::string("arena ") + ARENA_VERSION + "\n");
  const TProgramRun Help = RunArena("-u DISPLAY", "--help");
  EXPECT_EQ(Help.Status, 0) << Help.Err;
  for (const char* Word : {"Usage: arena", "--help", "--version", "X display", "Exit status"})
    EXPECT_NE(Help.Out.find(Word), std::string::npos) << Word << " in " << Help.Out;
}

TEST(ArenaCommandLine, AnotherPlatformThanXOpensWithoutADisplay) {
  // The offscreen platform opens the window where nothing shows it; the program keeps running
  // until the time limit stops it, which shows it got past the display check.
  const std::string Limit = "timeout -s INT 2";
  const TProgramRun Run = RunArena("-u DISPLAY QT_QPA_PLATFORM=offscreen " + Limit, "");
  EXPECT_EQ(Run.Status, 124) << "still running when the time limit came: " << Run.Err;
  EXPECT_EQ(Run.Err.find("needs an X display"), std::string::npos) << Run.Err;
}

// A copy of the arena's folder (the program, the engine, the pictures and the font) in a folder
// of its own, where a test may spoil what it likes.
class TArenaCopy {
 public:
  TArenaCopy() {
    std::string Template = (std::filesystem::temp_directory_path() / "arena-copy-XXXXXX").string();
    if (!mkdtemp(Template.data())) ADD_FAILURE() << "no temporary folder";
    FPath = Template;
    const std::filesystem::path Original = std::filesystem::path(ARENA_PROGRAM).parent_path();
    for (const char* Part : {"arena", "libqei.so", "textures", "fonts"})
      std::filesystem::copy(Original / Part, FPath / Part,
                            std::filesystem::copy_options::recursive);
  }
  ~TArenaCopy() {
    std::error_code Error;
    std::filesystem::remove_all(FPath, Error);
  }
  TArenaCopy(const TArenaCopy&) = delete;
  TArenaCopy& operator=(const TArenaCopy&) = delete;

  std::filesystem::path operator/(const std::string& Name) const { return FPath / Name; }
  const std::filesystem::path& Path() const { return FPath; }

 private:
  std::filesystem::path FPath;
};

void Replace(const std::filesystem::path& File, const std::string& Bytes) {
  std::filesystem::remove(File);
  std::ofstream(File, std::ios::binary) << Bytes;
}

TEST(ArenaResources, EachPictureOrFontItCannotUseIsNamedOnceAndTheWindowStillOpens) {
  TArenaCopy Copy;
  ASSERT_TRUE(std::filesystem::remove(Copy / "textures/field.jpg"));
  ASSERT_EQ(mkfifo((Copy / "textures/field.jpg").c_str(), 0600), 0);
  ASSERT_TRUE(std::filesystem::remove(Copy / "textures/wood.png"));
  Replace(Copy / "textures/lake.png", "\x89PNG\r\n\x1a\n and then nothing");
  Replace(Copy / "textures/artillery.png", "garbage");
  ASSERT_TRUE(std::filesystem::remove(Copy / "textures/soldier_2.png"));
  std::filesystem::create_directory(Copy / "textures/soldier_2.png");
  std::filesystem::copy_file(Copy / "textures/bang.png", Copy / "textures/tank_all.png",
                             std::filesystem::copy_options::overwrite_existing);
  ASSERT_TRUE(std::filesystem::remove(Copy / "fonts/uv.qef"));
  ASSERT_EQ(mkfifo((Copy / "fonts/uv.qef").c_str(), 0600), 0);

  // Still running when the time limit stops it: the window came up and waits for the user.
  const TProgramRun Run = RunShell("cd " + Quoted(Copy.Path()) + " && timeout -s INT 4 ./arena");
  EXPECT_EQ(Run.Status, 124) << Run.Err;
  std::vector<std::string> Lines;
  for (size_t At = 0, End; (End = Run.Err.find('\n', At)) != std::string::npos; At = End + 1) {
    const std::string Line = Run.Err.substr(At, End - At);
    if (Line.find("cannot be used") != std::string::npos) Lines.push_back(Line);
  }
  // In the order of the tables of grounds and kinds, which the view loads them in.
  const std::pair<const char*, const char*> Expected[] = {
      {"textures/field.jpg", "not a regular file"},
      {"textures/wood.png", "No such file or directory"},
      {"textures/lake.png", "cannot be decoded"},
      {"textures/soldier_2.png", "not a regular file"},
      {"textures/tank_all.png", "smaller than one frame"},
      {"textures/artillery.png", "cannot be decoded"},
      {"fonts/uv.qef", "not a regular file"},
  };
  ASSERT_EQ(Lines.size(), std::size(Expected)) << "one line a resource:\n" << Run.Err;
  for (size_t I = 0; I < Lines.size(); ++I) {
    EXPECT_NE(Lines[I].find(Expected[I].first), std::string::npos) << Lines[I];
    EXPECT_NE(Lines[I].find(Expected[I].second), std::string::npos) << Lines[I];
  }
}

}  // namespace
