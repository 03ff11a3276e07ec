// The caption of an exported replay: who plays, the round shown and, once the replay is over, the
// result. The animations carry it in a band below the board, drawn by the engine with the game's
// font; the replay's page shows it as text below its board.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "replay/uReplayPlayer.h"

struct TCaption {
  std::vector<std::string> Players;  // the players' names, team 1 first
  std::string Progress;              // "Placement", "Round 3 of 12", or at the end the result

  bool operator==(const TCaption&) const = default;
};

// The caption of the board Player shows: every player of its replay (two at least), and the
// result once the last record is played.
TCaption CaptionOf(const TReplayPlayer& Player);

// "tactician (team 1) against rusher (team 2)": the first line of the caption.
std::string PlayersLine(const std::vector<std::string>& Players);

// The band's height in pixels: two lines of the font.
constexpr int32_t CaptionHeight = 40;

// Draws Caption on black into a frame of Width by CaptionHeight pixels, between the renderer's
// begin and end of frame; a line too wide for the band is drawn smaller.
void DrawCaption(const TCaption& Caption, int32_t Width);
