// Pictures and fonts the engine cannot use: it opens only regular files, never waits on one (a
// FIFO without a writer), and says why each load left the texture or the font empty.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/engine/EngineTestKit.h"

namespace engine_test {
namespace {

// Feeds unusable files to texture and font loads and checks the reason that LoadError gives
// afterwards. SetUp loads the device and fills a temporary folder with a FIFO, a directory, a
// cut-off picture, plain text and an empty file. Each table row then goes to a freshly made
// texture or font, and the reason is looked up as a substring, so the wording around it is free.
// Both tests end with a good load, after which LoadError must be null.
const std::string Assets = ARENA_ASSETS_DIR;

// The stream is a temporary, so the file is flushed and closed when the statement ends and a load
// right after it sees the whole content.
void WriteBytes(const std::string& Path, const std::string& Bytes) {
  std::ofstream(Path, std::ios::binary) << Bytes;
}

// Returns fewer than Count bytes when the file is shorter, and an empty string when it cannot be
// opened, since gcount() is then 0.
std::string FirstBytes(const std::string& Path, size_t Count) {
  std::ifstream File(Path, std::ios::binary);
  std::string Bytes(Count, '\0');
  File.read(Bytes.data(), static_cast<std::streamsize>(Count));
  Bytes.resize(static_cast<size_t>(File.gcount()));
  return Bytes;
}

// What a load left behind, as LoadError says it.
std::string Said(const char* Error) {
  // A std::string must not be built from a null pointer, so the null that stands for success
  // becomes a readable word.
  return Error ? Error : "(loaded)";
}

class QuadFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Device = LoadDevice();
    ASSERT_TRUE(Device);
    // Opening a FIFO for reading normally blocks until a writer comes, and none does here: a load
    // that opened it plainly would hang the test instead of failing it.
    ASSERT_EQ(mkfifo(Dir.File("fifo.png").c_str(), 0600), 0);
    WriteBytes(Dir.File("truncated.png"), FirstBytes(Assets + "/textures/tank_all.png", 200));
    WriteBytes(Dir.File("garbage.png"), "this is no picture at all");
    WriteBytes(Dir.File("empty.png"), "");
    std::filesystem::create_directory(Dir.File("folder.png"));
  }

  // Declared before Device and so destroyed after it: the folder outlives the device.
  TTempDir Dir;
  TRef<IQuadDevice> Device;
};

TEST_F(QuadFileTest, APictureThatCannotBeUsedLeavesTheTextureEmptyAndSaysWhy) {
  struct TCase {
    std::string Path;
    int32_t FrameSize;
    const char* Reason;
  };
  // The one FrameSize of a row is passed as both width and height, so -1 tests both below 0.
  const TCase Cases[] = {
      {Dir.File("fifo.png"), 0, "not a regular file"},
      {Dir.File("folder.png"), 0, "not a regular file"},
      {Dir.File("missing.png"), 0, "No such file or directory"},
      {Dir.File("truncated.png"), 80, "cannot be decoded"},
      {Dir.File("garbage.png"), 0, "cannot be decoded"},
      {Dir.File("empty.png"), 0, "cannot be decoded"},
      {Assets + "/textures/bang.png", 80, "smaller than one frame of 80 by 80 pixels"},
      {Assets + "/textures/bang.png", -1, "a frame size below 0"},
  };
  for (const TCase& Case : Cases) {
    TRef<IQuadTexture> Texture = MakeTexture(Device.Get());
    Texture->LoadFromFile(0, Assets.c_str(), 0, 0, -1);  // a folder first: the error is replaced
    Texture->LoadFromFile(0, Case.Path.c_str(), Case.FrameSize, Case.FrameSize, -1);
    EXPECT_NE(Said(Texture->LoadError()).find(Case.Reason), std::string::npos)
        << Case.Path << ": " << Said(Texture->LoadError());
  }
  TRef<IQuadTexture> Texture = MakeTexture(Device.Get());
  // The same texture takes the failing load and then the good one, which shows that success clears
  // the earlier error.
  Texture->LoadFromFile(0, Dir.File("fifo.png").c_str(), 0, 0, -1);
  Texture->LoadFromFile(0, (Assets + "/textures/tank_all.png").c_str(), 80, 80, -1);
  EXPECT_EQ(Texture->LoadError(), nullptr) << "a good load after a bad one has nothing to say";
}

TEST_F(QuadFileTest, AFontThatCannotBeUsedNamesTheFileAtFault) {
  const std::string Atlas = Assets + "/fonts/tex.bmp";
  const std::string Metrics = Assets + "/fonts/uv.qef";
  // Has a header but no glyph lines and declares a 4 by 4 atlas. Its row expects the picture to be
  // named as the file at fault, not this one.
  WriteBytes(Dir.File("other.qef"), "qef 1\natlas 4 4 line 4\n");
  struct TCase {
    std::string Atlas;
    std::string Metrics;
    std::string Reason;
  };
  // Each row pairs a file at fault with a partner from the assets or with a metrics file that
  // disagrees with the atlas. The expected text begins with a path, so blaming the wrong one of
  // the two files fails the row.
  const TCase Cases[] = {
      {Dir.File("fifo.png"), Metrics, Dir.File("fifo.png") + ": not a regular file"},
      {Atlas, Dir.File("fifo.png"), Dir.File("fifo.png") + ": not a regular file"},
      {Atlas, Dir.File("missing.qef"), Dir.File("missing.qef") + ": No such file or directory"},
      {Atlas, Dir.File("garbage.png"), Dir.File("garbage.png") + ": not the metrics of a font"},
      {Dir.File("truncated.png"), Metrics, Dir.File("truncated.png") + ": cannot be decoded"},
      {Atlas, Dir.File("other.qef"), Atlas + ": "},
  };
  for (const TCase& Case : Cases) {
    TRef<IQuadFont> Font = MakeFont(Device.Get());
    Font->LoadFromFile(Case.Atlas.c_str(), Case.Metrics.c_str());
    EXPECT_NE(Said(Font->LoadError()).find(Case.Reason), std::string::npos)
        << Case.Reason << " against " << Said(Font->LoadError());
  }
  TRef<IQuadFont> Font = MakeFont(Device.Get());
  Font->LoadFromFile(Atlas.c_str(), Metrics.c_str());
  EXPECT_EQ(Font->LoadError(), nullptr) << "the font of the arena loads";
}

}  // namespace
}  // namespace engine_test
