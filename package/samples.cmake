# The sample players, built against the installed arena:
#   cmake -S <prefix>/share/arena/samples -B build -DCMAKE_PREFIX_PATH=<prefix> && cmake --build build
cmake_minimum_required(VERSION 3.16)
project(arena_samples CXX)
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)

find_package(ArenaPlayer REQUIRED)
# The samples include their shared helpers as "players/...".
include_directories("${CMAKE_CURRENT_SOURCE_DIR}")

arena_add_player(idle SOURCES players/idle.cpp)
arena_add_player(rusher SOURCES players/rusher.cpp)
arena_add_player(tactician SOURCES players/tactician.cpp)
