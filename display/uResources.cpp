/*
 * Owns the shared textures and font, and fills and empties them from one list built out of the
 * terrain and unit tables. Initialize needs EngineDevice to be set and does nothing without it. A
 * file that fails to load is reported and the rest still load.
 */
#include "display/uResources.h"

#include <array>
#include <cerrno>
#include <iostream>
#include <string>
#include <vector>

#include "base/uExecutablePath.h"
#include "display/uGraphics.h"
#include "model/uTerrains.h"
#include "model/uUnitKinds.h"

TRef<IQuadTexture> BangTexture;
TRef<IQuadFont> GameFont;

namespace {

std::array<TRef<IQuadTexture>, std::size(TerrainKinds)> TerrainTextures;
std::array<TRef<IQuadTexture>, std::size(UnitKinds)> UnitTextures;

// Texture refers to the shared slot itself, so receiving or resetting through an entry changes
// what all later lookups see.
struct TTextureFile {
  TRef<IQuadTexture>& Texture;
  const char* Path;
  int32_t FrameSize;  // square frames; 0 for the whole image
};

// Every picture the tables name, and the flash.
std::vector<TTextureFile> TextureFiles() {
  std::vector<TTextureFile> Files;
  for (const TTerrainKind& Kind : TerrainKinds)
    if (Kind.Picture) Files.push_back({TerrainTexture(Kind.Terrain), Kind.Picture, 0});
  for (const TUnitKind& Kind : UnitKinds)
    if (Kind.Sprite) Files.push_back({UnitTexture(Kind.Type), Kind.Sprite, Kind.SpriteFrame});
  Files.push_back({BangTexture, "textures/bang.png", 24});
  return Files;
}

// One line on standard error for each picture or font the view goes on without.
void ReportUnusable(const std::string& What, const char* Reason) {
  if (Reason)
    std::cerr << program_invocation_short_name << ": " << What << " cannot be used (" << Reason
              << "); the view goes on without it\n";
}

}  // namespace

TRef<IQuadTexture>& TerrainTexture(TTerrain Terrain) {
  // The slot number is the row's position in the table, found by pointer subtraction. TerrainKind
  // must therefore return a reference into TerrainKinds, not to a copy.
  return TerrainTextures[size_t(&TerrainKind(Terrain) - TerrainKinds)];
}

TRef<IQuadTexture>& UnitTexture(TWarUnitType Kind) {
  return UnitTextures[size_t(&UnitKind(Kind) - UnitKinds)];
}

void TResources::Initialize() {
  if (!EngineDevice) return;
  for (const TTextureFile& File : TextureFiles()) {
    EngineDevice->CreateTexture(File.Texture.Receive());
    const std::string Path = FindBesideExecutable(File.Path);
    if (!File.Texture) continue;
    File.Texture->LoadFromFile(0, Path.c_str(), File.FrameSize, File.FrameSize, -1);
    ReportUnusable("the picture " + Path, File.Texture->LoadError());
  }
  EngineDevice->CreateFont(GameFont.Receive());
  const std::string Atlas = FindBesideExecutable("fonts/tex.bmp");
  const std::string Metrics = FindBesideExecutable("fonts/uv.qef");
  // With no font object there is nothing to load, and sprites then draw no health number.
  if (!GameFont) return;
  GameFont->LoadFromFile(Atlas.c_str(), Metrics.c_str());
  ReportUnusable("the font", GameFont->LoadError());
}

// Walks the same list as Initialize, so a picture added to the tables is released too. Sprites
// hold references of their own, which this does not clear.
void TResources::Finalize() {
  for (const TTextureFile& File : TextureFiles())
    File.Texture.Reset();
  GameFont.Reset();
}
