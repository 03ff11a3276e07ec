// arena's own command line, handled before any window exists: --help and --version print and end
// the program without a display, and without an X display to open the window on the program says
// so in one line instead of letting the toolkit abort. Every other argument is left to Qt.
#pragma once

#include <optional>

constexpr int ArenaExitNoDisplay = 1;

// The exit status when the program ends here, or nothing when the window is to be opened.
std::optional<int> HandleArenaCommandLine(int argc, char** argv);
