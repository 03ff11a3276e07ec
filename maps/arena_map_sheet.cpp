// arena-map-sheet: draws maps with the arena's own field drawing, on the real engine offscreen,
// and writes them side by side as one PNG, each over its name: the maps' contact sheet. Run with
// --help for the command line.
#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "base/uCommandLine.h"
#include "base/uGuardedMain.h"
#include "base/uVersion.h"
#include "display/uGraphics.h"
#include "display/uResources.h"
#include "maps/uMapFile.h"
#include "model/uWarField.h"

namespace {

constexpr int ExitWritten = 0;
constexpr int ExitFailed = 1;
constexpr int ExitUsage = 2;

constexpr int32_t View = 640;        // the battle view, drawn whole
constexpr int32_t Tile = View / 2;   // a map on the sheet, at half size
constexpr int32_t LabelHeight = 24;  // the strip under a map that holds its name
constexpr int32_t Gap = 8;           // around and between the maps
constexpr int32_t Columns = 4;
constexpr uint32_t Background = 0xFF202020;

const char* const Head = R"(Usage: arena-map-sheet OUTPUT.png MAP...

Draws each MAP file as the arena's battle view draws it, at half size over its name, four to a
row, and writes the sheet to OUTPUT.png. The pictures and the engine are found as the arena
finds them.

)";

const char* const Tail = R"(
Exit status:
  0  the sheet was written
  1  the engine could not be opened or the sheet could not be written
  2  a bad argument or a map file that is no map; nothing was written
)";

// A picture of ARGB pixels, row by row.
struct TPicture {
  int32_t Width, Height;
  std::vector<uint32_t> Pixels;

  TPicture(int32_t AWidth, int32_t AHeight, uint32_t Fill)
      : Width(AWidth), Height(AHeight), Pixels(size_t(AWidth) * size_t(AHeight), Fill) {}
  uint32_t& At(int32_t X, int32_t Y) { return Pixels[size_t(Y) * size_t(Width) + size_t(X)]; }
};

// Draws a frame with Draw and gives back what the engine made of it.
template <typename TDraw>
TPicture Frame(TDraw Draw) {
  EngineRenderer->BeginRender();
  EngineRenderer->Clear(Background);
  Draw();
  EngineRenderer->EndRender();
  TPicture Picture(View, View, Background);
  EngineRenderer->CopyLastFrame(Picture.Pixels.data(), int32_t(Picture.Pixels.size()));
  return Picture;
}

uint32_t Average(uint32_t A, uint32_t B, uint32_t C, uint32_t D) {
  uint32_t Result = 0;
  for (int Shift = 0; Shift < 32; Shift += 8) {
    const uint32_t Sum = ((A >> Shift) & 0xFF) + ((B >> Shift) & 0xFF) + ((C >> Shift) & 0xFF) +
                         ((D >> Shift) & 0xFF);
    Result |= ((Sum + 2) / 4) << Shift;
  }
  return Result;
}

// The map's view at half size, and under it its name, onto Sheet at (Left, Top).
void PutMap(TPicture& Sheet, const TMap& Map, int32_t Left, int32_t Top) {
  auto* Field = new TWarField(8, 8);
  LayMap(*Field, Map);
  TPicture Drawn = Frame([&] { Field->Draw(); });
  for (int32_t Y = 0; Y < Tile; ++Y)
    for (int32_t X = 0; X < Tile; ++X)
      Sheet.At(Left + X, Top + Y) =
          Average(Drawn.At(2 * X, 2 * Y), Drawn.At(2 * X + 1, 2 * Y), Drawn.At(2 * X, 2 * Y + 1),
                  Drawn.At(2 * X + 1, 2 * Y + 1));
  const std::u16string Name(Map.Name.begin(), Map.Name.end());
  TPicture Label = Frame([&] {
    if (!GameFont) return;
    // The glyphs are shapes in the atlas's alpha, as for the health numbers.
    EngineRenderer->SetBlendMode(qbmSrcAlpha);
    GameFont->TextOut(Tile / 2.0f, 5.0f, 1.0f, Name.c_str(), 0xFFFFFFFF, qfaCenter);
    EngineRenderer->SetBlendMode(qbmNone);
  });
  for (int32_t Y = 0; Y < LabelHeight; ++Y)
    for (int32_t X = 0; X < Tile; ++X)
      Sheet.At(Left + X, Top + Tile + Y) = Label.At(X, Y);
}

bool WritePng(const std::string& Path, const TPicture& Picture) {
  std::vector<uint8_t> Rgba;
  Rgba.reserve(Picture.Pixels.size() * 4);
  for (const uint32_t Pixel : Picture.Pixels)
    for (const int Shift : {16, 8, 0, 24})
      Rgba.push_back(uint8_t(Pixel >> Shift));
  return stbi_write_png(Path.c_str(), Picture.Width, Picture.Height, 4, Rgba.data(),
                        Picture.Width * 4) != 0;
}

int Fail(int Status, const std::string& Problem) {
  std::cerr << "arena-map-sheet: " << Problem << '\n';
  if (Status == ExitUsage) std::cerr << "Try 'arena-map-sheet --help'.\n";
  return Status;
}

}  // namespace

static int Main(int argc, char** argv) {
  bool Help = false, Version = false;
  std::vector<std::string> Arguments;
  TCommandLine Line("arena-map-sheet", Head, Tail, 13);
  Line.HelpAndVersion(Help, Version, "arena-map-sheet");
  Line.Positionals(Arguments);
  try {
    Line.Parse(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const EUsageError& Error) {
    return Fail(ExitUsage, Error.what());
  }
  if (Help) {
    std::cout << Line.Help();
    return ExitWritten;
  }
  if (Version) {
    std::cout << VersionLine("arena-map-sheet") << '\n';
    return ExitWritten;
  }
  if (Arguments.size() < 2) return Fail(ExitUsage, "wants the sheet's file and one map at least");
  std::vector<TMap> Maps;
  try {
    for (size_t I = 1; I < Arguments.size(); ++I)
      Maps.push_back(ReadMapFile(Arguments[I]));
  } catch (const EMapError& Error) {
    return Fail(ExitUsage, Error.what());
  }

  TGameGraphics::Initialize(0, View, View, nullptr);
  if (!EngineRenderer) return Fail(ExitFailed, "the engine cannot be opened");
  const int32_t Count = int32_t(Maps.size());
  const int32_t Across = std::min(Count, Columns), Down = (Count + Columns - 1) / Columns;
  TPicture Sheet(Gap + Across * (Tile + Gap), Gap + Down * (Tile + LabelHeight + Gap), Background);
  for (int32_t I = 0; I < Count; ++I)
    PutMap(Sheet, Maps[size_t(I)], Gap + (I % Columns) * (Tile + Gap),
           Gap + (I / Columns) * (Tile + LabelHeight + Gap));
  TGameGraphics::Finalize();
  if (!WritePng(Arguments[0], Sheet))
    return Fail(ExitFailed, "cannot write '" + Arguments[0] + "'");
  return ExitWritten;
}

int main(int argc, char** argv) {
  return GuardedMain("arena-map-sheet", ExitFailed, [&] { return Main(argc, argv); });
}
