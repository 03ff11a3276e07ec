// What the export and viewer tests share: a tactician-rusher match written by arena-run --log, the
// engine opened on the real pictures, and the board the replay ends on as the engine draws it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "replay/uReplayFile.h"

// The file, written once for the test program, and read back.
const std::filesystem::path& TacticianRusherFile();
const TReplay& TacticianRusherReplay();

// Makes the engine's pictures found as the program finds them (from the program's folder).
void UseTheProgramsFolder();

// The view after the first Record records, paused, rendered offscreen with the open engine.
std::vector<uint32_t> BoardAt(const TReplay& Replay, int32_t Record);

// How far Seen is from Expected where Expected plainly differs from Other (a channel by more
// than 64): the mean difference per colour channel over those pixels. A lossy picture of Expected
// comes out near 0 and one of Other far above; 255 when the two do not differ anywhere.
double DifferenceWhereTheyDiffer(const std::vector<uint32_t>& Seen,
                                 const std::vector<uint32_t>& Expected,
                                 const std::vector<uint32_t>& Other);
