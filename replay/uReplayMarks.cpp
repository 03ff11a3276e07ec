#include "replay/uReplayMarks.h"

#include <string>

#include "display/uGraphics.h"
#include "display/uResources.h"

namespace {

constexpr int32_t CellSize = 80;
// Yellow reads on meadow, forest and water alike.
constexpr uint32_t MarkColor = 0xFFFFE040;
// A mark's text stops here: a cell holds no more at the font's size.
constexpr size_t MarkTextLimit = 10;

// The font holds printable ASCII alone; any other character shows as '?'.
std::u16string MarkText(const std::string& Text) {
  std::u16string Shown = u"+";
  for (size_t I = 0; I < Text.size() && Shown.size() <= MarkTextLimit; ++I) {
    const auto Byte = static_cast<unsigned char>(Text[I]);
    if (Byte >= 0x80 && (Byte & 0xC0) == 0x80) continue;
    Shown += Byte >= 0x20 && Byte < 0x7F ? char16_t(Byte) : u'?';
  }
  return Shown;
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
