# arena_add_player(NAME SOURCES file... [EXPORTS symbol...])
#
# Builds the player library NAME.dll from SOURCES against the player header. Only the entry
# points leave the library ("GetReleaseVersion", "PlaceUnits", "Proceed2", "Initialize",
# "Finalize", and the EXPORTS of a player that offers more), so nothing else in it can clash with
# the arena or with the other player. The library lands in the usual library output folder; copy
# it into the arena's dlls folder or name it to arena-run.
function(arena_add_player name)
  cmake_parse_arguments(PARSE_ARGV 1 ARENA_PLAYER "" "" "SOURCES;EXPORTS")
  if(NOT ARENA_PLAYER_SOURCES)
    message(FATAL_ERROR "arena_add_player(${name}) wants SOURCES")
  endif()
  add_library(${name} MODULE ${ARENA_PLAYER_SOURCES})
  target_link_libraries(${name} PRIVATE ArenaPlayer::Interface)
  set(exports GetReleaseVersion PlaceUnits Proceed2 Initialize Finalize ${ARENA_PLAYER_EXPORTS})
  list(JOIN exports "; " global)
  set(script "${CMAKE_CURRENT_BINARY_DIR}/${name}.exports")
  file(CONFIGURE OUTPUT "${script}" CONTENT "{\n  global: ${global};\n  local: *;\n};\n")
  target_link_options(${name} PRIVATE "LINKER:--version-script=${script}")
  set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".dll" LINK_DEPENDS "${script}")
endfunction()
