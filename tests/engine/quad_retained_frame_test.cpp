// The frame kept between frames repaints only the tiles whose draws changed. Whatever a run of
// frames draws, each finished frame must be exactly the one that painting every draw would make:
// here the reference is a fresh renderer, which paints all it is given, handed every draw of the
// run up to that frame at once (a Clear in the run wipes what came before it, as in the kept
// frame).
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "tests/engine/EngineTestKit.h"

using namespace engine_test;

namespace {

// Runs each case as a script of 14 frames on one long-lived renderer and compares each finished
// frame with a replay on a new one. A script depends only on the step number and the pictures, so
// running steps 0 to N again repeats the same draws. Scripts that change the blend mode set
// qbmSrcAlpha again before they return, so each step begins in the same mode, whether it is a
// frame of its own or one part of the replay.
constexpr int32_t Width = 200;
constexpr int32_t Height = 120;

struct TPictures {
  TRef<IQuadTexture> Ground, Sprite, Sheet;
  TRef<IQuadFont> Font;
};

// Seed shifts the red channel and, unless Opaque is set, the alpha too. Without Opaque the alpha
// runs through many values, so the picture really blends with what lies under it.
TPicture Gradient(int32_t W, int32_t H, uint32_t Seed, bool Opaque) {
  TPicture Picture(W, H);
  for (int32_t Y = 0; Y < H; ++Y)
    for (int32_t X = 0; X < W; ++X)
      Picture.At(X, Y) = Argb(Opaque ? 255 : (X * 13 + Y * 7 + Seed) & 0xFF, (X * 5 + Seed) & 0xFF,
                              (Y * 9) & 0xFF, (X ^ Y) & 0xFF);
  return Picture;
}

// One frame of a case: its step number, the renderer, and pictures that the case may reload.
using TFrameScript = std::function<void(int32_t, IQuadRender*, TPictures&, const TTempDir&)>;

// Name becomes part of the googletest name, so it has to be unique and made of letters, digits and
// underscores.
struct TRetainCase {
  const char* Name;
  TFrameScript Frame;
};

// Googletest finds this by argument lookup and prints the name in place of the raw bytes of the
// case.
void PrintTo(const TRetainCase& Case, std::ostream* Out) {
  *Out << Case.Name;
}

void Ground(IQuadRender* Render, TPictures& P) {
  Render->SetBlendMode(qbmNone);
  // The frame is 5 by 3 squares of 40, so the ground covers it completely and without clipping.
  for (int32_t X = 0; X < Width; X += 40)
    for (int32_t Y = 0; Y < Height; Y += 40)
      P.Ground->Draw(X, Y, 0xFFFFFFFF);
  Render->SetBlendMode(qbmSrcAlpha);
}

const TRetainCase Cases[] = {
    {"ASpriteSlidesOverTheGround",
     [](int32_t Step, IQuadRender* Render, TPictures& P, const TTempDir&) {
       Render->Clear(0);
       Ground(Render, P);
       // The sprite moves from column -10 to column 29, so it starts partly off the left edge.
       P.Sprite->Draw(3 * Step - 10, 17, 0xFFFFFFFF);
       P.Sheet->DrawFrame(150, 60, uint16_t(Step / 3 % 4), 0xFE0000FF);
     }},
    {"DrawsPileUpWithoutAClear",
     [](int32_t Step, IQuadRender*, TPictures& P, const TTempDir&) {
       // Without a Clear the half-transparent sprites build up, so a repainted tile must start
       // from what earlier frames left there and not from an empty one.
       P.Sprite->Draw(7 * Step, 5 * Step - 20, 0x80FFFFFF);
     }},
    {"AClearWithinAFrameWipesWhatCameBefore",
     [](int32_t Step, IQuadRender* Render, TPictures& P, const TTempDir&) {
       P.Sprite->Draw(Step * 11, 40, 0xFFFFFFFF);
       Render->Clear(Step % 2 ? 0xFF203040 : 0);
       // At each third step nothing follows the Clear, so the frame is the bare clear colour.
       if (Step % 3) P.Sprite->Draw(60, Step * 4, 0xFFFFFFFF);
     }},
    {"APictureLoadedAgainBetweenFrames",
     [](int32_t Step, IQuadRender* Render, TPictures& P, const TTempDir& Dir) {
       const std::string Path = Dir.File("reloaded.png");
       // Step / 2 keeps the picture the same for two steps: odd steps reload equal pixels, later
       // even steps bring new ones. In the replay the texture is reloaded within one frame, after
       // draws that used its earlier picture.
       WritePng(Path, Gradient(40, 40, uint32_t(Step / 2), true));
       P.Ground->LoadFromFile(0, Path.c_str(), 0, 0, -1);
       Render->Clear(0);
       Ground(Render, P);
     }},
    {"TextScaledAndTintedAndPartlyOffTheFrame",
     [](int32_t Step, IQuadRender* Render, TPictures& P, const TTempDir&) {
       Render->Clear(0);
       Ground(Render, P);
       // The text starts at column 205, just past the right edge, and moves left to 88 at step 13.
       P.Font->TextOut(float(Width + 5 - Step * 9), 30, 1.5f, u"-123", 0xFFFFFF00, qfaLeft);
       P.Font->TextOut(70, float(Step - 5), 1.0f, Step % 2 ? u"42" : u"7", 0xFFFFFFFF, qfaRight);
     }},
    {"OnlyATintOrAModeChanges",
     [](int32_t Step, IQuadRender* Render, TPictures& P, const TTempDir&) {
       Render->Clear(0);
       Ground(Render, P);
       P.Sprite->Draw(50, 30, Step % 2 ? 0xFEFF0000 : 0x7FFF0000);
       // Position and picture stay the same here, so only the mode tells this draw from the one in
       // the frame before.
       if (Step % 3 == 0) Render->SetBlendMode(qbmNone);
       P.Sheet->DrawFrame(120, 70, 1, 0xFFFFFFFF);
       Render->SetBlendMode(qbmSrcAlpha);
     }},
    {"ModesAndColoursChangeFromFrameToFrame",
     [](int32_t Step, IQuadRender* Render, TPictures& P, const TTempDir&) {
       Render->Clear(0x10000000u * uint32_t(Step % 3));
       Render->SetBlendMode(Step % 2 ? qbmNone : qbmSrcAlpha);
       // Only 9 columns and 10 rows of the 24 by 24 frame are visible at the corner. Adding Step
       // changes just the blue of the tint, by 1 per frame.
       P.Sheet->DrawFrame(-15, Height - 10, uint16_t(Step % 4), 0x7F00FF00 + uint32_t(Step));
       P.Sprite->Draw(90, 50, Step % 4 ? 0xFFFFFFFF : 0x40FFFFFF);
       Render->SetBlendMode(qbmSrcAlpha);
     }},
};

class RetainedFrame : public ::testing::TestWithParam<TRetainCase> {
 protected:
  // Textures and fonts draw into the renderer their device made last: each renderer gets a
  // device of its own.
  void SetUp() override {
    KeptDevice = LoadDevice();
    FreshDevice = LoadDevice();
    ASSERT_TRUE(KeptDevice && FreshDevice);
  }

  // Each call writes the same files with the same contents, so the kept and the fresh side start
  // from equal pictures.
  TPictures MakePictures(IQuadDevice* Device) {
    TPictures P{MakeTexture(Device), MakeTexture(Device), MakeTexture(Device), MakeFont(Device)};
    const std::string GroundPath = Dir.File("ground.png"), SpritePath = Dir.File("sprite.png"),
                      SheetPath = Dir.File("sheet.png");
    WritePng(GroundPath, Gradient(40, 40, 1, true));
    WritePng(SpritePath, Gradient(33, 27, 2, false));
    WritePng(SheetPath, Gradient(96, 24, 3, false));
    P.Ground->LoadFromFile(0, GroundPath.c_str(), 0, 0, -1);
    P.Sprite->LoadFromFile(0, SpritePath.c_str(), 0, 0, -1);
    P.Sheet->LoadFromFile(0, SheetPath.c_str(), 24, 24, -1);
    P.Font->LoadFromFile(ARENA_ASSETS_DIR "/fonts/tex.bmp", ARENA_ASSETS_DIR "/fonts/uv.qef");
    return P;
  }

  TRef<IQuadDevice> KeptDevice, FreshDevice;
  TTempDir Dir;
};

TEST_P(RetainedFrame, EveryFrameIsTheOnePaintingEveryDrawMakes) {
  const TRetainCase& Case = GetParam();
  TRef<IQuadRender> Kept = MakeRender(KeptDevice.Get(), Width, Height);
  TPictures KeptPictures = MakePictures(KeptDevice.Get());
  for (int32_t Step = 0; Step < 14; ++Step) {
    Case.Frame(Step, Kept.Get(), KeptPictures, Dir);
    Kept->EndRender();
    TRef<IQuadRender> Fresh = MakeRender(FreshDevice.Get(), Width, Height);
    // New pictures for each replay, because a script may have reloaded them and the replay has to
    // start again from step 0.
    TPictures FreshPictures = MakePictures(FreshDevice.Get());
    for (int32_t Earlier = 0; Earlier <= Step; ++Earlier)
      Case.Frame(Earlier, Fresh.Get(), FreshPictures, Dir);
    Fresh->EndRender();
    const std::vector<uint32_t> Got = LastFrame(Kept.Get(), Width, Height);
    const std::vector<uint32_t> Want = LastFrame(Fresh.Get(), Width, Height);
    ASSERT_EQ(Got.size(), Want.size());
    size_t Wrong = 0;
    for (size_t I = 0; I < Got.size(); ++I)
      Wrong += Got[I] != Want[I];
    // Stops at the first frame that differs, since later frames can build on it and would only
    // repeat the failure.
    ASSERT_EQ(Wrong, 0u) << "frame " << Step << " differs from painting every draw";
  }
}

INSTANTIATE_TEST_SUITE_P(Runs, RetainedFrame, ::testing::ValuesIn(Cases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
