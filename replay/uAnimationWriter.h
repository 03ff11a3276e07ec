// Encoders of an animation made of frames of the battle view: animated GIF (giflib) and animated
// WebP (libwebp's animation encoder). Frames are ARGB pixels, row by row.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// An encoder that failed; the message says where.
class EExportError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TAnimationWriter {
 public:
  virtual ~TAnimationWriter() = default;
  // Adds a frame that is shown from StartMs (milliseconds from the start) until the next one.
  virtual void Add(const uint32_t* Pixels, int64_t StartMs) = 0;
  // Ends the last frame at EndMs and answers the whole file. Raises EExportError.
  virtual std::string Finish(int64_t EndMs) = 0;
  // The frames the file holds; a frame that looks like the one before only lengthens it.
  virtual int64_t Frames() const = 0;
};

// Palette: pixels whose colours the GIF's one palette of 256 is chosen from.
std::unique_ptr<TAnimationWriter> MakeGifWriter(int32_t Width, int32_t Height,
                                                const std::vector<uint32_t>& Palette);
std::unique_ptr<TAnimationWriter> MakeWebpWriter(int32_t Width, int32_t Height);
