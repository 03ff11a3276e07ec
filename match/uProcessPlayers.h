// Loading players into processes of their own, with the loader's rules: the folder's libraries
// in byte order of their names (one that cannot serve is passed over without a word), or the
// files the user named (one that cannot serve loses for its team); the release number checked and
// its message shown for each, as in process.
#pragma once

#include <filesystem>
#include <vector>

#include "match/uLoader.h"
#include "match/uMatchDriver.h"
#include "player_process/uPlayerProcess.h"

// The seats for Files, or for the libraries of Folder when Files is empty. A library whose
// process faults while it is loaded, or a named file that cannot serve, ends the loading with
// that fault, for the team it would have commanded.
TSeating LoadProcessSeats(const TProcessOptions& Options, const std::filesystem::path& Folder,
                          const std::vector<std::filesystem::path>& Files,
                          const TLoaderHooks& Hooks);
