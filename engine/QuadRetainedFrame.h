// The frame kept from one frame to the next. Draws between two ends of frame are recorded, not
// painted; at the end the frame is cut into tiles, each tile's draws (with the Clear they follow)
// are folded into a digest, and only the tiles whose digest changed are painted again, their
// draws clipped to them. So a battle frame in which one sprite slides repaints the few tiles it
// crossed, and the static field beneath costs nothing. What a tile shows depends only on its
// draws, so the picture is exactly the one that painting every draw would make.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/QuadImage.h"
#include "engine/QuadPainter.h"

class TRetainedFrame {
 public:
  // Takes Width * Height pixels to keep the frame in; every tile is painted at the next end.
  void Reset(uint32_t* Pixels, int32_t Width, int32_t Height);

  // Draws recorded for the end of the frame. The frame holds Image until then and through the
  // next frame, so that a picture freed meanwhile can never be mistaken for a new one.
  void Clear(uint32_t Color);
  void Draw(const std::shared_ptr<const TImage>& Image, const TRect& Source, bool SourceOpaque,
            int64_t X, int64_t Y, const TComposition& How);
  void DrawScaled(const std::shared_ptr<const TImage>& Image, const TRect& Source, double X,
                  double Y, double Scale, const TComposition& How);

  // Paints the tiles whose draws changed and answers the rectangles painted; the recorded draws
  // are then the previous frame's.
  const std::vector<TRect>& Finish();

 private:
  struct TCommand {
    std::shared_ptr<const TImage> Image;
    TRect Source;
    bool SourceOpaque = false;
    bool Scaled = false;
    int64_t X = 0, Y = 0;              // the corner's pixel, unscaled draws
    double FX = 0, FY = 0, Scale = 1;  // the corner and the scale, scaled draws
    TComposition How;
    TRect Box;  // the pixels it may touch, inside the frame
    uint64_t Digest = 0;
  };

  void Record(TCommand Command);
  TRect TilesOf(const TRect& Box) const;
  void FindDirtyTiles();
  void CollectRectangles();
  void Paint(const TRect& Rect);

  uint32_t* FPixels = nullptr;
  int32_t FWidth = 0;
  int32_t FHeight = 0;
  int32_t FColumns = 0;  // tiles across
  int32_t FRows = 0;     // tiles down
  bool FCleared = false;
  uint32_t FClearColor = 0;
  std::vector<TCommand> FCommands;
  std::vector<TCommand> FPrevious;
  std::vector<uint64_t> FDigests;  // per tile, of what it shows
  std::vector<uint64_t> FNewDigests;
  std::vector<uint8_t> FDirty;
  bool FValid = false;  // whether FDigests says what the tiles show
  uint64_t FUnique = 0;
  std::vector<TRect> FRectangles;
  TPendingClear FPending;
};
