// The terrain pictures of the field, drawn first in every frame. They belong to the model's cells
// and field but live here, with the rest of the drawing, so that the model knows no engine.
#include "display/uColor.h"
#include "display/uGraphics.h"
#include "display/uResources.h"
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
  switch (FTerrain) {
    case tField:
      DrawAt(FieldTexture, X, Y);
      break;
    case tForest:
      DrawAt(FieldTexture, X, Y);
      DrawAt(ForestTexture, X, Y);
      break;
    case tLake:
      DrawAt(FieldTexture, X, Y);
      DrawAt(LakeTexture, X, Y);
      break;
    default:
      break;
  }
  SetBlendMode(qbmNone);
}

void TWarField::Draw() const {
  for (const auto& Column : FCells)
    for (const TCell& Cell : Column)
      Cell.Draw();
}
