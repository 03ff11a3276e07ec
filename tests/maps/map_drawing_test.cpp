// Every bundled map drawn by the field drawing on the real engine, offscreen, with the real
// pictures: each cell must show exactly the picture of its own terrain.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "display/uGraphics.h"
#include "maps/uMapFile.h"
#include "model/uWarField.h"

namespace {

using TFrame = std::vector<uint32_t>;

class MapDrawing : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The pictures are found from the current folder, as the program finds them.
    ASSERT_EQ(chdir(ARENA_BIN_DIR), 0);
    TGameGraphics::SetEngineLibraryPath(ARENA_ENGINE_PATH);
    TGameGraphics::Initialize(0, 640, 640, nullptr);
    ASSERT_TRUE(EngineRenderer) << "the engine opens offscreen";
  }
  static void TearDownTestSuite() { TGameGraphics::Finalize(); }

  static TFrame Drawn(const TWarField& Field) {
    EngineRenderer->BeginRender();
    EngineRenderer->Clear(0);
    Field.Draw();
    EngineRenderer->EndRender();
    TFrame Pixels(640 * 640);
    EXPECT_TRUE(EngineRenderer->CopyLastFrame(Pixels.data(), int32_t(Pixels.size())));
    return Pixels;
  }

  static TFrame DrawnAll(TTerrain Terrain) {
    auto* Field = new TWarField(8, 8);
    for (int32_t X = 0; X < 8; ++X)
      for (int32_t Y = 0; Y < 8; ++Y)
        Field->SetTerrain(X, Y, Terrain);
    return Drawn(*Field);
  }

  // The 80 by 80 pixels of cell (X, Y), row by row.
  static TFrame CellPixels(const TFrame& Frame, int32_t X, int32_t Y) {
    TFrame Cell;
    for (int32_t Row = Y * 80; Row < Y * 80 + 80; ++Row)
      Cell.insert(Cell.end(), Frame.begin() + Row * 640 + X * 80,
                  Frame.begin() + Row * 640 + X * 80 + 80);
    return Cell;
  }
};

TEST_F(MapDrawing, EveryCellOfEveryBundledMapShowsItsOwnTerrain) {
  // A field of one terrain shows at each cell what that terrain looks like there.
  const TTerrain Terrains[] = {tField, tForest, tLake};
  std::vector<TFrame> Looks;
  for (const TTerrain Terrain : Terrains)
    Looks.push_back(DrawnAll(Terrain));
  for (size_t A = 0; A < Looks.size(); ++A)
    for (size_t B = A + 1; B < Looks.size(); ++B)
      ASSERT_NE(CellPixels(Looks[A], 0, 0), CellPixels(Looks[B], 0, 0))
          << "terrains " << int(Terrains[A]) << " and " << int(Terrains[B]) << " look apart";

  int32_t Maps = 0;
  for (const auto& Entry : std::filesystem::directory_iterator(ARENA_MAPS_DIR)) {
    if (Entry.path().extension() != ".map") continue;
    ++Maps;
    const TMap Map = ReadMapFile(Entry.path());
    auto* Field = new TWarField(8, 8);
    LayMap(*Field, Map);
    const TFrame Frame = Drawn(*Field);
    for (int32_t X = 0; X < 8; ++X)
      for (int32_t Y = 0; Y < 8; ++Y) {
        const size_t Look =
            size_t(std::find(std::begin(Terrains), std::end(Terrains), Map.Terrain(X, Y)) -
                   std::begin(Terrains));
        ASSERT_LT(Look, Looks.size());
        EXPECT_EQ(CellPixels(Frame, X, Y), CellPixels(Looks[Look], X, Y))
            << Map.Name << " at " << X << ", " << Y << " shows '" << Map.Line(Y)[size_t(X)] << "'";
      }
  }
  EXPECT_GE(Maps, 6);
}

}  // namespace
