/*
 * Builds the player strings and paths that protocol tests give to arena-run, from places fixed at
 * build time by the ARENA_ macros, and strips player names from replays. No path is checked for
 * existence.
 */
#include "tests/protocol/uProtocolPlayers.h"

#include <cstdlib>
#include <sstream>

void UsePythonKit() {
  // The 1 replaces a PYTHONPATH that is already set.
  setenv("PYTHONPATH", ARENA_PYTHON_KIT, 1);
}

std::string PythonPlayer(const std::filesystem::path& Script, const std::string& Arguments) {
  return "cmd:" + std::string(ARENA_PYTHON) + " " + Script.string() +
         (Arguments.empty() ? "" : " " + Arguments);
}

std::filesystem::path Python() {
  return ARENA_PYTHON;
}

std::filesystem::path PythonRusher() {
  return std::filesystem::path(ARENA_PYTHON_KIT) / "examples" / "rusher.py";
}

std::filesystem::path TestScript(const std::string& Name) {
  return std::filesystem::path(ARENA_PROTOCOL_SCRIPTS_DIR) / Name;
}

std::filesystem::path TestLibrary(const std::string& Name) {
  return std::filesystem::path(ARENA_PROTOCOL_PLAYERS_DIR) / (Name + ".dll");
}

std::string WithoutPlayerNames(const std::string& Replay) {
  std::istringstream Lines(Replay);
  std::string Kept;
  // getline drops the newline and it is put back, so "a\nb" and "a\nb\n" come out alike.
  for (std::string Line; std::getline(Lines, Line);)
    Kept += WithoutPlayers(Line) + "\n";
  return Kept;
}
