// The pictures and the font that all drawing shares. Sprites and cells copy these references.
// Which picture a ground or a kind of unit has is written in the model's tables of terrains and
// unit kinds; the view loads every picture they name.
#pragma once

#include "engine/QuadEngine.h"
#include "model/uRefCounted.h"
#include "plugin_api/uInterface.h"

// The picture of a cell of Terrain; an empty reference outside the field.
TRef<IQuadTexture>& TerrainTexture(TTerrain Terrain);
// The sprite sheet of Kind; an empty reference for utError.
TRef<IQuadTexture>& UnitTexture(TWarUnitType Kind);
extern TRef<IQuadTexture> BangTexture;  // 24 by 24: six stages of a flash or blast
extern TRef<IQuadFont> GameFont;        // the health numbers

class TResources {
 public:
  // Makes every texture and the font from EngineDevice and loads its file, found from the
  // current folder or else beside the executable.
  static void Initialize();
  static void Finalize();
};
