// The replay file that arena-run writes with --log: checked and begun beside its target before
// the match, written whole and put in place after it.
#pragma once

#include <filesystem>
#include <nlohmann/json_fwd.hpp>
#include <vector>

#include "base/uReplacedFile.h"
#include "host/uRunOptions.h"
#include "match/uLoader.h"
#include "replay/uReplayWriter.h"

class TWarField;

// Raises EUsageError for an output path (What: "log file", "trace file", ...) that names one of
// the player files, directly or through links, or one of the files a protocol player's command
// names: writing it would destroy a player. Checked before the output is opened.
void CheckOutputPath(const std::string& What, const std::filesystem::path& Output,
                     const std::vector<std::filesystem::path>& Players);

// The header of the match: the players' file names in team order, the army counts, the field and
// the map's name when one was given.
nlohmann::ordered_json RunReplayHeader(const TRunOptions& Options,
                                       const std::vector<std::string>& Players, TWarField& Field);

// Writes the whole file and puts it in place; false, with the reason in File.Error(), when that
// fails.
bool WriteReplay(TReplacedFile& File, const TReplayRecorder& Recorder,
                 const nlohmann::ordered_json& Header, const nlohmann::ordered_json& Result);
