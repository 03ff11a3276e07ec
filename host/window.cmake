# The arena window program: the Qt windows over the match host and the battle display.
find_package(Qt6 REQUIRED COMPONENTS Widgets)

find_package(PkgConfig REQUIRED)
pkg_check_modules(ARENA_XCB REQUIRED IMPORTED_TARGET xcb)

add_library(host_window STATIC
  frmMain.cpp
  frmSettings.cpp
  uArenaCommandLine.cpp
  uErrorBox.cpp
)
set_target_properties(host_window PROPERTIES AUTOMOC ON)
target_link_libraries(host_window PUBLIC match display render_panel Qt6::Widgets PRIVATE mapfile
                                                                                  PkgConfig::ARENA_XCB)

add_executable(arena arena_main.cpp)
target_link_libraries(arena PRIVATE host_window)
arena_host_executable(arena)
arena_install_program(arena)
add_dependencies(arena qei assets)

# What `make run` builds before it opens the window: the program with the engine and the pictures
# it depends on, the program the players run in, and the two default players of its plug-in
# folder. A folder whose files the
# window needs adds them with add_dependencies(window ...).
add_custom_target(window)
add_dependencies(window arena arena-player tactician rusher)
