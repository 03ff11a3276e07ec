// Text from outside as it may be shown in a table, a terminal or a page: a name may hold a line
// feed that starts a false row, an escape that drives the terminal, or a bidirectional control
// (U+202E) that shows "evil.dll" as "lld.live". Every control and bidirectional character is
// shown as its code, "\u202e", and every byte that is not UTF-8 as "\xff"; all else stays.
#pragma once

#include <string>
#include <string_view>

std::string VisibleText(std::string_view Text);

// Whether Text holds a byte below 0x20 or 0x7f, which a shell command line cannot carry safely.
bool HoldsControlByte(std::string_view Text);
