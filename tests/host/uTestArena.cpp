/*
 * Copies player libraries into a test's folder, plays matches with rows already loaded, and reads
 * back what the players logged. PlayerLog fetches a log through the row's library handle, and
 * CountLines relies on LogLines to split it.
 */
#include "tests/host/uTestArena.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "maps/uStandardMap.h"
#include "model/uWarField.h"
#include "rules/uUnitManager.h"

TArena::TArena() : Field(new TWarField(8, 8)), Manager(nullptr) {
  LayStandardMap(*Field);
  Manager = new TUnitManager(Field);
}

std::filesystem::path TestPlayer(const std::string& Name) {
  return std::filesystem::path(ARENA_TEST_PLAYERS_DIR) / (Name + ".dll");
}

std::filesystem::path SamplePlayer(const std::string& Name) {
  return std::filesystem::path(ARENA_PLAYERS_DIR) / (Name + ".dll");
}

std::filesystem::path TPlayerFolder::Add(const std::filesystem::path& Library,
                                         const std::string& Name) {
  const std::filesystem::path Copy = FFolder / Name;
  // Without copy options copy_file throws when the target exists, so each library added to one
  // folder needs its own Name.
  std::filesystem::copy_file(Library, Copy);
  return Copy;
}

TLoaderHooks TLoaderRecord::Hooks() {
  // Both hooks hold a pointer to this record, so it must outlive them and stay where it is.
  return {[this](const std::string& Message) { Events.push_back("message: " + Message); },
          [this] { Events.push_back("end"); }};
}

TMatchResult PlayRows(TArena& Arena, const TArmyCounts& Counts, const std::vector<TDLLInfo>& Rows) {
  TMatchHooks Hooks;
  Hooks.Pause = nullptr;
  return PlayMatch(*Arena.Manager, Counts, Rows, Hooks);
}

std::string PlayerLog(const TDLLInfo& Row, const char* Export) {
  const auto Log =
      reinterpret_cast<const char* (*)()>(dlsym(reinterpret_cast<void*>(Row.LibHandle), Export));
  // A missing export gives a text such as "(no CallLog)" instead of a call through null.
  return Log ? Log() : "(no " + std::string(Export) + ")";
}

std::vector<std::string> LogLines(const std::string& Log) {
  std::vector<std::string> Lines;
  std::istringstream Stream(Log);
  // getline drops the newline, and one at the very end adds no empty line: "a\nb\n" gives two
  // lines.
  for (std::string Line; std::getline(Stream, Line);)
    Lines.push_back(Line);
  return Lines;
}

int32_t CountLines(const std::string& Log, const std::string& Prefix) {
  int32_t Count = 0;
  for (const std::string& Line : LogLines(Log))
    Count += Line.starts_with(Prefix);
  return Count;
}
