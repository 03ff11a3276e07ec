// The marks of players' notes ("mark X Y TEXT") drawn over the board by the engine, in the
// desktop viewer and in the web page alike: a "+" at the cell's top-left corner and the text
// beside it (printable ASCII, ten characters at most). Drawn between the renderer's begin and end
// of frame; marks off the field of Columns by Rows cells are not drawn.
#pragma once

#include <cstdint>
#include <vector>

#include "replay/uReplayFile.h"

void DrawMarks(const std::vector<const TReplayNote*>& Notes, int32_t Columns, int32_t Rows);
