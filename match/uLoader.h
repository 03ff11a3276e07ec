// The plug-in loader: finds the player libraries, checks their release number and records the
// entry points of every usable one as a row of the plug-in table.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "plugin_api/uInterface.h"

// One row of the plug-in table: a library that exports "Proceed2".
struct TDLLInfo {
  uintptr_t LibHandle = 0;                // the library's handle; never closed, never used again
  TPlaceProcedure Place = nullptr;        // "PlaceUnits", or null
  TProceedProcedure Proceed = nullptr;    // "Proceed2"; never null in a stored row
  TSimpleProcedure Initialize = nullptr;  // "Initialize", or null
  TSimpleProcedure Finalize = nullptr;    // "Finalize", or null
  std::string FileName;                   // the library's file name, without its folder
};

// The plug-in table of the program: row r commands team r + 1. It is only appended to.
extern std::vector<TDLLInfo> DLLList;

// How the loader reaches the user. An outdated library makes it call ShowMessage with the whole
// text, then RequestEnd. RequestEnd must only ask for the end: the match that is loading goes on
// to its own end first. The window shows a message box and calls QCoreApplication::quit; the
// headless runner writes to standard error and remembers its exit status. Either may be empty.
struct TLoaderHooks {
  std::function<void(const std::string& Message)> ShowMessage;
  std::function<void()> RequestEnd;
};

// "Кажется оно устарело: <FileName>\r\nЯ выхожу."
std::string OutdatedMessage(const std::string& FileName);

// The folder `dlls` beside the running executable (found through /proc/self/exe).
std::filesystem::path PluginFolder();

// Appends to DLLList the libraries of PluginFolder().
void LoadDlls(const TLoaderHooks& Hooks);

// Appends to Table the libraries of Folder: every entry whose name ends in ".dll", files or not,
// hidden or not, in byte order of the names. A missing folder adds nothing; an entry that does
// not load is skipped without a word. Libraries are never unloaded.
void LoadDllsFrom(std::vector<TDLLInfo>& Table, const std::filesystem::path& Folder,
                  const TLoaderHooks& Hooks);

// The names of the entries of Folder that the loader takes, in the order it takes them.
std::vector<std::string> LibraryNames(const std::filesystem::path& Folder);

// Why a player file named by the user cannot serve (it does not load, or lacks "Proceed2"), or
// nothing when it can. The library stays loaded, as every loaded library does.
std::optional<std::string> UnservableReason(const std::filesystem::path& File);

// Appends to Table the given libraries, in the given order, each checked and bound like an
// entry of the folder.
void LoadDllFiles(std::vector<TDLLInfo>& Table, const std::vector<std::filesystem::path>& Files,
                  const TLoaderHooks& Hooks);
