# arena_add_player(NAME SOURCES file... [EXPORTS symbol...])
#
# Builds the player library NAME.dll from SOURCES against the player header. Only the entry
# points leave the library ("GetReleaseVersion", "PlaceUnits", "Proceed2", "Initialize",
# "Finalize", and the EXPORTS of a player that offers more), so nothing else in it can clash with
# the arena or with the other player. The library lands in the usual library output folder; copy
# it into the arena's dlls folder or name it to arena-run.
set(_ArenaPlayer_FUNCTIONS_DIR "${CMAKE_CURRENT_LIST_DIR}")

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

# arena_add_match_test(NAME PLAYER target OPPONENT file TEAM 1|2 [ARGUMENTS arg...])
#
# A test that plays one whole match of the player built by target against OPPONENT (a library
# file, or "cmd:PROGRAM ARGS") with the installed arena-run, the player commanding team TEAM, and
# passes only when the player wins. A draw, a loss or a forfeit fails, with arena-run's report.
# ARGUMENTS go to arena-run before the players (--team1 2,1,1, --map fords, ...).
function(arena_add_match_test name)
  cmake_parse_arguments(PARSE_ARGV 1 ARENA_MATCH "" "PLAYER;OPPONENT;TEAM" "ARGUMENTS")
  if(NOT ARENA_MATCH_PLAYER OR NOT ARENA_MATCH_OPPONENT OR NOT ARENA_MATCH_TEAM MATCHES "^[12]$")
    message(FATAL_ERROR "arena_add_match_test(${name}) wants PLAYER, OPPONENT and TEAM 1 or 2")
  endif()
  if(ARENA_MATCH_TEAM EQUAL 1)
    set(first "$<TARGET_FILE:${ARENA_MATCH_PLAYER}>")
    set(second "${ARENA_MATCH_OPPONENT}")
  else()
    set(first "${ARENA_MATCH_OPPONENT}")
    set(second "$<TARGET_FILE:${ARENA_MATCH_PLAYER}>")
  endif()
  list(JOIN ARENA_MATCH_ARGUMENTS "|" arguments)
  add_test(NAME ${name}
           COMMAND "${CMAKE_COMMAND}" "-DARENA_RUN=${ArenaPlayer_ARENA_RUN}"
                   "-DFIRST=${first}" "-DSECOND=${second}" "-DTEAM=${ARENA_MATCH_TEAM}"
                   "-DARGUMENTS=${arguments}"
                   -P "${_ArenaPlayer_FUNCTIONS_DIR}/ArenaMatchTest.cmake")
endfunction()
