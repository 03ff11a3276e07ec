#include "display/uResources.h"

#include <cerrno>
#include <iostream>
#include <string>

#include "base/uExecutablePath.h"
#include "display/uGraphics.h"

TRef<IQuadTexture> FieldTexture;
TRef<IQuadTexture> ForestTexture;
TRef<IQuadTexture> LakeTexture;
TRef<IQuadTexture> ArtilleryTexture;
TRef<IQuadTexture> SoldierTexture;
TRef<IQuadTexture> TankTexture;
TRef<IQuadTexture> BangTexture;
TRef<IQuadFont> GameFont;

namespace {

struct TTextureFile {
  TRef<IQuadTexture>& Texture;
  const char* Path;
  int32_t FrameSize;  // square frames; 0 for the whole image
};

TTextureFile TextureFiles[] = {
    {FieldTexture, "textures/field.jpg", 0},
    {ForestTexture, "textures/wood.png", 0},
    {LakeTexture, "textures/lake.png", 0},
    {ArtilleryTexture, "textures/artillery.png", 80},
    {SoldierTexture, "textures/soldier_2.png", 40},
    {TankTexture, "textures/tank_all.png", 80},
    {BangTexture, "textures/bang.png", 24},
};

// One line on standard error for each picture or font the view goes on without.
void ReportUnusable(const std::string& What, const char* Reason) {
  if (Reason)
    std::cerr << program_invocation_short_name << ": " << What << " cannot be used (" << Reason
              << "); the view goes on without it\n";
}

}  // namespace

void TResources::Initialize() {
  if (!EngineDevice) return;
  for (TTextureFile& File : TextureFiles) {
    EngineDevice->CreateTexture(File.Texture.Receive());
    const std::string Path = FindBesideExecutable(File.Path);
    if (!File.Texture) continue;
    File.Texture->LoadFromFile(0, Path.c_str(), File.FrameSize, File.FrameSize, -1);
    ReportUnusable("the picture " + Path, File.Texture->LoadError());
  }
  EngineDevice->CreateFont(GameFont.Receive());
  const std::string Atlas = FindBesideExecutable("fonts/tex.bmp");
  const std::string Metrics = FindBesideExecutable("fonts/uv.qef");
  if (!GameFont) return;
  GameFont->LoadFromFile(Atlas.c_str(), Metrics.c_str());
  ReportUnusable("the font", GameFont->LoadError());
}

void TResources::Finalize() {
  for (TTextureFile& File : TextureFiles)
    File.Texture.Reset();
  GameFont.Reset();
}
