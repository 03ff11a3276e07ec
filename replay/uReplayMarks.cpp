#include "replay/uReplayMarks.h"

#include <string>

#include "display/uGraphics.h"
#include "display/uResources.h"
#include "replay/uFontText.h"

namespace {

constexpr int32_t CellSize = 80;
// Yellow reads on meadow, forest and water alike.
constexpr uint32_t MarkColor = 0xFFFFE040;
// A mark's text stops here: a cell holds no more at the font's size.
constexpr size_t MarkTextLimit = 10;

std::u16string MarkText(const std::string& Text) {
  return u"+" + FontText(Text).substr(0, MarkTextLimit);
}

}  // namespace

void DrawMarks(const std::vector<const TReplayNote*>& Notes, int32_t Columns, int32_t Rows) {
  if (!GameFont || !EngineRenderer) return;
  // The glyphs are drawn through their coverage, as the sprites' health numbers are.
  EngineRenderer->SetBlendMode(qbmSrcAlpha);
  for (const TReplayNote* Note : Notes) {
    if (!Note->Mark) continue;
    const TNoteMark& Mark = *Note->Mark;
    if (Mark.X < 0 || Mark.Y < 0 || Mark.X >= Columns || Mark.Y >= Rows) continue;
    const std::u16string Text = MarkText(Mark.Text);
    GameFont->TextOut(float(Mark.X * CellSize + 2), float(Mark.Y * CellSize + 2), 1.0f,
                      Text.c_str(), MarkColor, qfaLeft);
  }
  EngineRenderer->SetBlendMode(qbmNone);
}
