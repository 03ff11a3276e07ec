// Loading players into processes of their own, with the loader's rules: the folder's libraries
// in byte order of their names (one that cannot serve is passed over without a word), or the
// files the user named (one that cannot serve is refused); the release number checked and its
// message shown for each, as in process.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <vector>

#include "match/uLoader.h"
#include "match/uMatchDriver.h"
#include "player_process/uPlayerProcess.h"

// A player file named by the user that cannot serve; the message names the file and the reason.
class EPlayerRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The seats for Files, or for the libraries of Folder when Files is empty. A library whose
// process faults while it is loaded ends the loading with that fault, for the team it would
// have commanded. Raises EPlayerRefused for a named file that cannot serve.
TSeating LoadProcessSeats(const TProcessOptions& Options, const std::filesystem::path& Folder,
                          const std::vector<std::filesystem::path>& Files,
                          const TLoaderHooks& Hooks);
