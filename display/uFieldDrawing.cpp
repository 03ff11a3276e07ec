// The terrain pictures of the field, drawn first in every frame. They belong to the model's cells
// and field but live here, with the rest of the drawing, so that the model knows no engine.
#include "display/uColor.h"
#include "display/uGraphics.h"
#include "display/uResources.h"
#include "model/uTerrains.h"
#include "model/uWarField.h"

namespace {

void DrawAt(const TRef<IQuadTexture>& Texture, double X, double Y) {
  if (Texture) Texture->Draw(X, Y, ColorWhite);
}

void SetBlendMode(TQuadBlendMode BlendMode) {
  if (EngineRenderer) EngineRenderer->SetBlendMode(BlendMode);
}

}  // namespace

void TCell::Draw() const {
  const double X = FCoordinate.X * 80.0, Y = FCoordinate.Y * 80.0;
  SetBlendMode(qbmSrcAlpha);
  // Every cell lies on the field's ground; another ground's picture is drawn over it.
  if (TerrainKind(FTerrain).Picture) {
    DrawAt(TerrainTexture(tField), X, Y);
    if (FTerrain != tField) DrawAt(TerrainTexture(FTerrain), X, Y);
  }
  SetBlendMode(qbmNone);
}

void TWarField::Draw() const {
  for (const auto& Column : FCells)
    for (const TCell& Cell : Column)
      Cell.Draw();
}
