# The arena window program: the Qt windows over the match host and the battle display.
find_package(Qt6 REQUIRED COMPONENTS Widgets)

add_library(host_window STATIC
  frmMain.cpp
  frmSettings.cpp
  uErrorBox.cpp
  uRenderPanel.cpp
)
set_target_properties(host_window PROPERTIES AUTOMOC ON)
target_link_libraries(host_window PUBLIC host display Qt6::Widgets)

add_executable(arena arena_main.cpp)
target_link_libraries(arena PRIVATE host_window)
arena_host_executable(arena)
add_dependencies(arena qei assets)
