/*
 * Builds the paths of test players, runs arena-run as a child program and reduces what it wrote to
 * text that two matches can be compared by.
 */
#include "tests/player_process/uRunArena.h"

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

std::filesystem::path HostilePlayer(const std::string& Name) {
  return std::filesystem::path(ARENA_HOSTILE_PLAYERS_DIR) / (Name + ".dll");
}

std::filesystem::path SamplePlayer(const std::string& Name) {
  return std::filesystem::path(ARENA_PLAYERS_DIR) / (Name + ".dll");
}

std::string ReadWhole(const std::filesystem::path& File) {
  std::ifstream Stream(File);
  return {std::istreambuf_iterator<char>(Stream), std::istreambuf_iterator<char>()};
}

TProgramRun RunArena(const std::vector<std::string>& Arguments) {
  std::vector<std::string> Words = {ARENA_RUN};
  Words.insert(Words.end(), Arguments.begin(), Arguments.end());
  return RunProgram(Words);
}

std::string WithoutPlayers(const std::string& JsonLine) {
  // Parsing with exceptions off turns malformed text into a discarded value, which is no object,
  // so such text comes back unchanged.
  auto Line = nlohmann::ordered_json::parse(JsonLine, nullptr, false);
  if (!Line.is_object() || !Line.contains("players")) return JsonLine;
  Line.erase("players");
  // dump() writes no newline, so one is put back only where the input had it.
  const bool Ended = !JsonLine.empty() && JsonLine.back() == '\n';
  return Line.dump() + (Ended ? "\n" : "");
}
