// arena-map-sheet run as the real program: the sheet it writes, and what it refuses.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "base/uVersion.h"
#include "tests/support/uProgramRun.h"

namespace {

// The arguments go to the shell as they are, so callers quote each path themselves. Map returns
// its path already quoted.
TProgramRun RunSheet(const std::string& Arguments) {
  return RunShell(Quoted(ARENA_MAP_SHEET) + " " + Arguments);
}

std::string Map(const std::string& Name) {
  return Quoted((std::filesystem::path(ARENA_MAPS_DIR) / (Name + ".map")).string());
}

// The width and height from a PNG file's header, or 0 and 0 when it is no PNG.
std::pair<uint32_t, uint32_t> PngSize(const std::filesystem::path& Path) {
  std::ifstream Stream(Path, std::ios::binary);
  // A PNG starts with 8 bytes of signature, then a length and a chunk name of 4 bytes each. The
  // width follows at byte 16 and the height at byte 20, so 24 bytes are enough.
  unsigned char Header[24] = {};
  Stream.read(reinterpret_cast<char*>(Header), sizeof Header);
  // A file that is missing or shorter than 24 bytes leaves the stream failed.
  if (!Stream || std::string(reinterpret_cast<char*>(Header) + 1, 3) != "PNG") return {0, 0};
  // PNG stores numbers with the high byte first: 0, 0, 5, 40 is 5 * 256 + 40 = 1320.
  const auto Word = [&](int At) {
    return uint32_t(Header[At]) << 24 | uint32_t(Header[At + 1]) << 16 |
           uint32_t(Header[At + 2]) << 8 | uint32_t(Header[At + 3]);
  };
  return {Word(16), Word(20)};
}

class MapSheet : public ::testing::Test {
 protected:
  void SetUp() override {
    Sheet = std::filesystem::temp_directory_path() /
            ("arena-sheet-" + std::to_string(getpid()) + ".png");
  }
  // Removing a file that is not there is no error, which the refusal test relies on.
  void TearDown() override { std::filesystem::remove(Sheet); }
  std::filesystem::path Sheet;
};

TEST_F(MapSheet, PutsFourMapsToARowEachOverItsName) {
  const TProgramRun Run =
      RunSheet(Quoted(Sheet.string()) + " " + Map("standard") + " " + Map("open") + " " +
               Map("fords") + " " + Map("groves") + " " + Map("hedgerows"));
  ASSERT_EQ(Run.Status, 0) << Run.Out;
  // Five maps at four to a row need two rows. The width is 8 + 4 * 328 = 1320 and the height 8 + 2
  // * 352 = 712, where 24 of each row's 352 hold the names.
  const uint32_t Width = 8 + 4 * (320 + 8), Height = 8 + 2 * (320 + 24 + 8);
  EXPECT_EQ(PngSize(Sheet), std::pair(Width, Height)) << "two rows, the first of four maps";
}

TEST_F(MapSheet, RefusesWhatItCannotDrawAndWritesNothing) {
  const struct {
    std::string Arguments;
    std::string Says;
  } Cases[] = {
      {Quoted(Sheet.string()), "one map at least"},
      {Quoted(Sheet.string()) + " /no/such.map", "/no/such.map: cannot read the map file"},
  };
  for (const auto& Case : Cases) {
    const TProgramRun Run = RunSheet(Case.Arguments);
    // Refusals end with status 2 and speak on the error stream only.
    EXPECT_EQ(Run.Status, 2) << Case.Arguments;
    EXPECT_NE(Run.Err.find(Case.Says), std::string::npos) << Run.Err;
    EXPECT_EQ(Run.Out, "") << Case.Arguments;
    EXPECT_FALSE(std::filesystem::exists(Sheet)) << Case.Arguments;
  }
}

TEST(MapSheetProgram, SaysWhatItIsAndHowToUseIt) {
  EXPECT_EQ(RunSheet("--version").Out, std::string("arena-map-sheet ") + ARENA_VERSION + "\n");
  const TProgramRun Help = RunSheet("--help");
  EXPECT_EQ(Help.Status, 0);
  EXPECT_NE(Help.Out.find("OUTPUT.png MAP..."), std::string::npos) << Help.Out;
}

}  // namespace
