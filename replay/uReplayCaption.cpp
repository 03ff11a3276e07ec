#include "replay/uReplayCaption.h"

#include <algorithm>
#include <string>

#include "display/uGraphics.h"
#include "display/uResources.h"
#include "replay/uFontText.h"

namespace {

constexpr uint32_t BandColor = 0xFF000000;
constexpr uint32_t PlayersColor = 0xFFFFFFFF;
// The yellow of the marks: the round and the result stand apart from the names.
constexpr uint32_t ProgressColor = 0xFFFFE040;
constexpr int32_t Margin = 8;
constexpr float FirstLineTop = 3;
constexpr float SecondLineTop = 21;

// One line centred in the band, made smaller when it is wider than Room (long names): all of it
// stays readable rather than cut.
void DrawLine(const std::string& Line, float Top, int32_t Width, uint32_t Color) {
  const std::u16string Text = FontText(Line);
  const float Room = float(Width - 2 * Margin), Natural = GameFont->TextWidth(1.0f, Text.c_str());
  const float Scale = Natural > Room ? Room / Natural : 1.0f;
  GameFont->TextOut(float(Width) / 2, Top, Scale, Text.c_str(), Color, qfaCenter);
}

}  // namespace

TCaption CaptionOf(const TReplayPlayer& Player) {
  const TReplay& Replay = Player.Replay();
  TCaption Caption;
  const int32_t Teams = std::max<int32_t>(2, int32_t(Replay.Players.size()));
  for (int32_t Team = 1; Team <= Teams; ++Team)
    Caption.Players.push_back(PlayerName(Replay, Team));
  const std::string Result = Player.AtEnd() ? ResultText(Replay) : "";
  Caption.Progress = !Result.empty()       ? Result
                     : Player.Round() == 0 ? std::string("Placement")
                                           : "Round " + std::to_string(Player.Round()) + " of " +
                                                 std::to_string(Player.Rounds());
  return Caption;
}

std::string PlayersLine(const std::vector<std::string>& Players) {
  std::string Line;
  for (size_t I = 0; I < Players.size(); ++I)
    Line += (I == 0 ? "" : " against ") + Players[I] + " (team " + std::to_string(I + 1) + ")";
  return Line;
}

void DrawCaption(const TCaption& Caption, int32_t Width) {
  if (!EngineRenderer) return;
  EngineRenderer->Clear(BandColor);
  if (!GameFont) return;
  // The glyphs are drawn through their coverage, as the marks are.
  EngineRenderer->SetBlendMode(qbmSrcAlpha);
  DrawLine(PlayersLine(Caption.Players), FirstLineTop, Width, PlayersColor);
  DrawLine(Caption.Progress, SecondLineTop, Width, ProgressColor);
  EngineRenderer->SetBlendMode(qbmNone);
}
