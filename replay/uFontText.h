// Text from a replay file (names, the text of marks) as the game's font can draw it: the font
// holds printable ASCII alone, so any other character shows as one '?'.
#pragma once

#include <string>
#include <string_view>

// Utf8 as UTF-16 for IQuadFont::TextOut, each character outside printable ASCII (a UTF-8
// sequence counting once) made '?'.
std::u16string FontText(std::string_view Utf8);
