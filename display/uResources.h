// The pictures and the font that all drawing shares. Sprites and cells copy these references.
#pragma once

#include "engine/QuadEngine.h"
#include "model/uRefCounted.h"

extern TRef<IQuadTexture> FieldTexture;      // the ground of every cell, one frame
extern TRef<IQuadTexture> ForestTexture;     // over the ground of a forest, one frame
extern TRef<IQuadTexture> LakeTexture;       // over the ground of a lake, one frame
extern TRef<IQuadTexture> ArtilleryTexture;  // 80 by 80: facings 0-3, their markings 4-7
extern TRef<IQuadTexture> SoldierTexture;    // 40 by 40 figures: facings 0-3, markings 4-7
extern TRef<IQuadTexture> TankTexture;       // 80 by 80: facings 0-3, their markings 4-7
extern TRef<IQuadTexture> BangTexture;       // 24 by 24: six stages of a flash or blast
extern TRef<IQuadFont> GameFont;             // the health numbers

class TResources {
 public:
  // Makes every texture and the font from EngineDevice and loads its file, found from the
  // current folder or else beside the executable.
  static void Initialize();
  static void Finalize();
};
