// Exporting a replay without any display: the battle view rendered offscreen by the engine, frame
// by frame at a fixed rate, into an animated GIF or WebP, or one picture of the board as PNG.
// The engine must be open offscreen (TGameGraphics::Initialize with no window).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

#include "replay/uAnimationWriter.h"
#include "replay/uReplayFile.h"

struct TExportOptions {
  std::filesystem::path Output;  // ".gif" or ".webp", by its extension
  double Speed = 1;              // replay seconds per second of the animation, 0.25 to 16
  int32_t Fps = 25;              // frames per second of the animation, 1 to 50
  std::optional<int32_t> From;   // the first round shown (0: the placement); none: the start
  std::optional<int32_t> To;     // the last round shown; none: to the end
  std::function<void(double Done)> Progress;  // called now and then with 0 to 1
  bool Caption = false;  // a band below the board: the players, the round and the result
};

struct TExportSummary {
  int64_t FramesRendered;  // one per 1/Fps of the animation
  int64_t FramesWritten;   // frames in the file: a frame like the one before only lengthens it
  int64_t DurationMs;      // the animation's length, the hold on the final board included
};

// The last frame stays on screen this long before the animation loops.
constexpr int64_t FinalHoldMs = 2000;

// The frames' size: the view, and below it the caption's band when Options asks for it.
constexpr int32_t AnimationWidth = 640;
int32_t AnimationHeight(const TExportOptions& Options);

// Raises EExportError for an output of another kind, an encoder that fails or a file that
// cannot be written.
TExportSummary ExportAnimation(const TReplay& Replay, const TExportOptions& Options);

// The frames ExportAnimation writes, each handed to Writer at its start, with Writer left
// unfinished (Options.Output is not used): what the file holds, before any encoding.
TExportSummary RenderAnimation(const TReplay& Replay, const TExportOptions& Options,
                               TAnimationWriter& Writer);

// A PNG of the board after round Round (0: after the placement). Raises EExportError.
void ExportStill(const TReplay& Replay, int32_t Round, const std::filesystem::path& Output);

// The animation kind of Output's extension, ".gif" or ".webp" in any case; false for others.
bool IsAnimationPath(const std::filesystem::path& Output);
// Whether Output's extension is ".html" or ".htm", in any case: a web page of the replay.
bool IsPagePath(const std::filesystem::path& Output);

// Writes Bytes as the whole of Output, put in place once written. Raises EExportError.
void WriteWhole(const std::filesystem::path& Output, const std::string& Bytes);
