#include "tests/protocol/uProtocolPlayers.h"

#include <cstdlib>
#include <nlohmann/json.hpp>

void UsePythonKit() {
  setenv("PYTHONPATH", ARENA_PYTHON_KIT, 1);
}

std::string PythonPlayer(const std::filesystem::path& Script, const std::string& Arguments) {
  return "cmd:" + std::string(ARENA_PYTHON) + " " + Script.string() +
         (Arguments.empty() ? "" : " " + Arguments);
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
  const size_t End = Replay.find('\n');
  if (End == std::string::npos) return Replay;
  auto Header = nlohmann::ordered_json::parse(Replay.substr(0, End), nullptr, false);
  if (!Header.is_object() || !Header.contains("players")) return Replay;
  Header.erase("players");
  return Header.dump() + Replay.substr(End);
}
