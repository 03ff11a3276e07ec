/*
 * Decides, before Qt starts, whether the program ends at once or goes on to open its window. Help
 * and version are answered first, as they need no display; then the platform choice says whether X
 * matters, and only if it does is a connection tried. The arguments are read and not changed, so
 * Qt still gets its own.
 */
#include "host/uArenaCommandLine.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "base/uCommandLine.h"
#include "base/uVersion.h"

namespace {

const char* const Head = R"(Usage: arena [--help] [--version]

Opens the arena window on the X display named by DISPLAY: the battle view, the start button
GO! GO! GO! and the army sizes under Настройки. The match is played between the "*.dll" of
the folder dlls beside this program, in byte order of their names: the first commands team 1,
the second team 2, and a third takes the turns of team 3, which has no army. arena-run plays a
match without a window.

)";

const char* const Tail = R"(Other arguments are the toolkit's own (for example -platform offscreen).

Exit status:
  0  the window was closed
  1  no X display could be reached
)";

// The window opens on X unless Qt is told to use another platform, by QT_QPA_PLATFORM or by its
// own -platform argument.
bool WantsX(int argc, char** argv) {
  // The first -platform with a value outranks the environment: "-platform offscreen" answers false
  // whatever QT_QPA_PLATFORM holds. The bound I + 1 < argc skips one that comes last without a
  // value.
  for (int I = 1; I + 1 < argc; ++I)
    if (std::string(argv[I]) == "-platform") return std::string(argv[I + 1]).starts_with("xcb");
  const char* Platform = std::getenv("QT_QPA_PLATFORM");
  // Unset and empty both count as X; the prefix test also accepts xcb with options after a colon.
  return !Platform || !*Platform || std::string(Platform).starts_with("xcb");
}

// Qt's own -display argument names the server; DISPLAY does otherwise.
const char* DisplayName(int argc, char** argv) {
  for (int I = 1; I + 1 < argc; ++I)
    if (std::string(argv[I]) == "-display") return argv[I + 1];
  return std::getenv("DISPLAY");
}

bool CanReachDisplay(const char* Name) {
  // xcb_connect returns a connection object even on failure, so the error call decides and the
  // disconnect is due either way. A null Name makes it read DISPLAY itself.
  xcb_connection_t* Connection = xcb_connect(Name, nullptr);
  const bool Reached = xcb_connection_has_error(Connection) == 0;
  xcb_disconnect(Connection);
  return Reached;
}

}  // namespace

std::optional<int> HandleArenaCommandLine(int argc, char** argv) {
  bool Help = false, Version = false;
  TCommandLine Line("arena", Head, Tail, 13);
  Line.Flag("--help,-h", Help, "this text");
  Line.Flag("--version", Version, "the program's name and version");
  Line.LeaveOthers();
  Line.Parse(std::vector<std::string>(argv + 1, argv + argc));
  if (Help) {
    std::cout << Line.Help();
    return 0;
  }
  if (Version) {
    std::cout << VersionLine("arena") << '\n';
    return 0;
  }
  if (!WantsX(argc, argv)) return std::nullopt;
  const char* Name = DisplayName(argc, argv);
  if (CanReachDisplay(Name)) return std::nullopt;
  std::cerr << "arena: the window needs an X display, and "
            << (Name && *Name ? "'" + std::string(Name) + "' cannot be reached"
                              : std::string("DISPLAY is not set"))
            << "; arena-run plays a match without one\n";
  return ArenaExitNoDisplay;
}
