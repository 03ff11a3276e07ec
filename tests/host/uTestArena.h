// What the host tests share: a fresh battlefield and unit manager for every match, folders of
// player libraries made for one test, and the logs that the test players keep.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "match/uLoader.h"
#include "match/uMatchDriver.h"
#include "tests/support/uScratchFolder.h"

class TWarField;
class TUnitManager;

// The standard map and an empty roster. Both objects pin themselves, as in the program.
struct TArena {
  TArena();
  TWarField* Field;
  TUnitManager* Manager;
};

// Libraries that the build makes: the test players, and the sample players.
std::filesystem::path TestPlayer(const std::string& Name);
std::filesystem::path SamplePlayer(const std::string& Name);

// A folder of one test's own, removed afterwards. Every added library is a new file, so it loads
// as a library of its own with fresh globals even when an earlier test loaded its original.
class TPlayerFolder {
 public:
  const std::filesystem::path& Path() const { return FFolder.Path(); }
  std::filesystem::path Add(const std::filesystem::path& Library, const std::string& Name);

 private:
  TScratchFolder FFolder;
};

// Records what the loader tells the user, in order: "message: <text>" and "end".
struct TLoaderRecord {
  std::vector<std::string> Events;
  TLoaderHooks Hooks();
};

// Plays with the rows given, without loading anything and without a pause.
TMatchResult PlayRows(TArena& Arena, const TArmyCounts& Counts, const std::vector<TDLLInfo>& Rows);

// A test player's log, read through its extra export.
std::string PlayerLog(const TDLLInfo& Row, const char* Export = "CallLog");
std::vector<std::string> LogLines(const std::string& Log);
int32_t CountLines(const std::string& Log, const std::string& Prefix);
