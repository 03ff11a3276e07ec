/*
 * Records the draws of a frame and, at Finish, replays only those that reach changed tiles. Reset
 * supplies the pixels, Clear and the draws fill FCommands, and Finish turns them into tile
 * digests, dirty flags, merged rectangles and at last pixels. FCleared picks between two ways: a
 * cleared frame is compared tile by tile with the digests kept, an uncleared one dirties whatever
 * its draws touch. Nothing here locks, so calls must come one at a time.
 */
#include "engine/QuadRetainedFrame.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int32_t Tile = 16;

// The running digest is shifted and multiplied into each step, so order counts: the same two draws
// swapped give another digest, as they may give another picture.
uint64_t Mix(uint64_t Digest, uint64_t Value) {
  Digest ^= Value + 0x9E3779B97F4A7C15ull + (Digest << 6) + (Digest >> 2);
  return Digest * 0x100000001B3ull;
}

uint64_t Bits(double Value) {
  uint64_t Result = 0;
  std::memcpy(&Result, &Value, sizeof Result);
  return Result;
}

// Out is written only on success and may be A itself, as in Record, since the edges are worked out
// first. Rectangles that merely touch do not intersect.
bool Intersect(const TRect& A, const TRect& B, TRect& Out) {
  const int32_t Left = std::max(A.X, B.X), Top = std::max(A.Y, B.Y);
  const int32_t Right = std::min(A.X + A.Width, B.X + B.Width);
  const int32_t Bottom = std::min(A.Y + A.Height, B.Y + B.Height);
  if (Left >= Right || Top >= Bottom) return false;
  Out = TRect{Left, Top, Right - Left, Bottom - Top};
  return true;
}

// The box a draw may touch, given its corners: far positions are brought near the frame, one
// pixel beyond each edge, so that the box stays small whatever the draw's own position.
TRect NearBox(int64_t Left, int64_t Top, int64_t Right, int64_t Bottom, int32_t Width,
              int32_t Height) {
  // In a frame 800 pixels wide, a draw from -1000 to -950 becomes an empty box at -1, which Record
  // drops; one from 790 to 840 ends at 801, which Record trims to 800.
  const int64_t L = std::clamp<int64_t>(Left, -1, Width + 1);
  const int64_t T = std::clamp<int64_t>(Top, -1, Height + 1);
  const int64_t R = std::clamp<int64_t>(Right, -1, Width + 1);
  const int64_t B = std::clamp<int64_t>(Bottom, -1, Height + 1);
  return TRect{int32_t(L), int32_t(T), int32_t(R - L), int32_t(B - T)};
}

}  // namespace

// Null with a size of 0 leaves no tiles, and draws and Finish then do nothing until the next
// Reset. FValid is false because the digests say nothing yet about the new pixels.
void TRetainedFrame::Reset(uint32_t* Pixels, int32_t Width, int32_t Height) {
  FPixels = Pixels;
  FWidth = Width;
  FHeight = Height;
  FColumns = (Width + Tile - 1) / Tile;
  FRows = (Height + Tile - 1) / Tile;
  const size_t Tiles = static_cast<size_t>(FColumns) * static_cast<size_t>(FRows);
  FDigests.assign(Tiles, 0);
  FNewDigests.assign(Tiles, 0);
  FDirty.assign(Tiles, 1);
  FCommands.clear();
  FPrevious.clear();
  FCleared = false;
  FValid = false;
}

void TRetainedFrame::Clear(uint32_t Color) {
  // A Clear covers every pixel: what was drawn before it in this frame shows nowhere.
  FCommands.clear();
  FCleared = true;
  FClearColor = Color;
}

void TRetainedFrame::Record(TCommand Command) {
  const TRect Frame{0, 0, FWidth, FHeight};
  if (!Intersect(Command.Box, Frame, Command.Box)) return;
  uint64_t Digest = Mix(0, reinterpret_cast<uintptr_t>(Command.Image.get()));
  for (const int64_t Value :
       {int64_t{Command.Source.X}, int64_t{Command.Source.Y}, int64_t{Command.Source.Width},
        int64_t{Command.Source.Height}, int64_t{Command.SourceOpaque}, int64_t{Command.Scaled},
        Command.X, Command.Y, int64_t{Command.How.Mode}, int64_t{Command.How.Color}})
    Digest = Mix(Digest, static_cast<uint64_t>(Value));
  // Unscaled draws leave these at their defaults, and scaled ones leave X and Y at 0, so both
  // kinds fold the same list of values.
  for (const double Value : {Command.FX, Command.FY, Command.Scale})
    Digest = Mix(Digest, Bits(Value));
  Command.Digest = Digest;
  FCommands.push_back(std::move(Command));
}

void TRetainedFrame::Draw(const std::shared_ptr<const TImage>& Image, const TRect& Source,
                          bool SourceOpaque, int64_t X, int64_t Y, const TComposition& How) {
  if (!FPixels || !Image) return;
  TCommand Command;
  Command.Image = Image;
  Command.Source = Source;
  Command.SourceOpaque = SourceOpaque;
  Command.X = X;
  Command.Y = Y;
  Command.How = How;
  // The draw keeps its own position; only its box is brought near the frame.
  Command.Box = NearBox(X, Y, X + Source.Width, Y + Source.Height, FWidth, FHeight);
  Record(std::move(Command));
}

void TRetainedFrame::DrawScaled(const std::shared_ptr<const TImage>& Image, const TRect& Source,
                                double X, double Y, double Scale, const TComposition& How) {
  if (!FPixels || !Image) return;
  int64_t X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
  if (!PixelOf(X, X0) || !PixelOf(Y, Y0) || !PixelOf(X + Source.Width * Scale, X1) ||
      !PixelOf(Y + Source.Height * Scale, Y1))
    return;
  TCommand Command;
  Command.Image = Image;
  Command.Source = Source;
  Command.Scaled = true;
  Command.FX = X;
  Command.FY = Y;
  Command.Scale = Scale;
  Command.How = How;
  // The painter may touch the pixel its far edge falls in.
  Command.Box = NearBox(X0, Y0, X1 + 1, Y1 + 1, FWidth, FHeight);
  Record(std::move(Command));
}

// Box must be non-empty and inside the frame, as Record leaves it. The last pixel decides the last
// tile: from X 10, a width of 6 ends at pixel 15 and stays in tile 0, a width of 7 reaches tile 1.
TRect TRetainedFrame::TilesOf(const TRect& Box) const {
  const int32_t Left = Box.X / Tile, Top = Box.Y / Tile;
  const int32_t Right = (Box.X + Box.Width - 1) / Tile, Bottom = (Box.Y + Box.Height - 1) / Tile;
  return TRect{Left, Top, Right - Left + 1, Bottom - Top + 1};
}

void TRetainedFrame::FindDirtyTiles() {
  const size_t Columns = static_cast<size_t>(FColumns);
  if (FCleared) {
    // The colour seeds every tile, so a new clear colour dirties the whole frame, and a tile that
    // no draw touches still has a digest to compare.
    std::fill(FNewDigests.begin(), FNewDigests.end(), Mix(1, FClearColor));
    for (const TCommand& Command : FCommands) {
      const TRect Tiles = TilesOf(Command.Box);
      for (int32_t Row = Tiles.Y; Row < Tiles.Y + Tiles.Height; ++Row)
        for (int32_t Column = Tiles.X; Column < Tiles.X + Tiles.Width; ++Column) {
          uint64_t& Digest = FNewDigests[size_t(Row) * Columns + size_t(Column)];
          Digest = Mix(Digest, Command.Digest);
        }
    }
    for (size_t I = 0; I < FDigests.size(); ++I)
      FDirty[I] = !FValid || FNewDigests[I] != FDigests[I];
    FDigests.swap(FNewDigests);
    FValid = true;
    return;
  }
  // Without a Clear the draws land on what the tiles showed: the tiles they touch change in a way
  // no digest of theirs describes, and get a digest that no frame will repeat.
  std::fill(FDirty.begin(), FDirty.end(), FValid ? 0 : 1);
  // Untouched tiles keep their digests, so a later cleared frame can still skip them. FValid is
  // not set on this path: until a first cleared frame, every tile counts as dirty at each Finish.
  for (const TCommand& Command : FCommands) {
    const TRect Tiles = TilesOf(Command.Box);
    for (int32_t Row = Tiles.Y; Row < Tiles.Y + Tiles.Height; ++Row)
      for (int32_t Column = Tiles.X; Column < Tiles.X + Tiles.Width; ++Column) {
        const size_t I = size_t(Row) * Columns + size_t(Column);
        FDirty[I] = 1;
        FDigests[I] = Mix(~0ull, ++FUnique);
      }
  }
}

// Each dirty tile ends up in exactly one rectangle, so no pixel is painted twice over by
// overlapping ones. With columns 2 and 3 dirty in rows 0 and 1, row 0 gives a run at X 32, 32 wide
// and 16 high, and row 1 stretches it to 32 by 32.
void TRetainedFrame::CollectRectangles() {
  FRectangles.clear();
  for (int32_t Row = 0; Row < FRows; ++Row)
    for (int32_t Column = 0; Column < FColumns;) {
      const size_t RowStart = size_t(Row) * size_t(FColumns);
      if (!FDirty[RowStart + size_t(Column)]) {
        ++Column;
        continue;
      }
      int32_t End = Column;
      while (End < FColumns && FDirty[RowStart + size_t(End)])
        ++End;
      const int32_t X = Column * Tile, Y = Row * Tile;
      // Edge tiles may be partial: in a frame 100 pixels wide the seventh tile starts at 96 and is
      // cut to 4.
      const TRect Run{X, Y, std::min(End * Tile, FWidth) - X, std::min(Y + Tile, FHeight) - Y};
      // A run right under one of the same span makes that one taller.
      auto Above = std::find_if(FRectangles.begin(), FRectangles.end(), [&](const TRect& R) {
        return R.X == Run.X && R.Width == Run.Width && R.Y + R.Height == Run.Y;
      });
      if (Above != FRectangles.end())
        Above->Height += Run.Height;
      else
        FRectangles.push_back(Run);
      Column = End;
    }
}

void TRetainedFrame::Paint(const TRect& Rect) {
  TFrameView View{
      FPixels, FWidth, FHeight, nullptr, Rect.X, Rect.Y, Rect.X + Rect.Width, Rect.Y + Rect.Height};
  const int32_t Right = Rect.X + Rect.Width, Bottom = Rect.Y + Rect.Height;
  if (FCleared) {
    // The Clear is owed, row by row from the rectangle's left edge, and paid only where the
    // draws leave something of it showing (see TPendingClear).
    FPending.Active = true;
    FPending.Color = FClearColor;
    // Indexed by the row in the frame, not in the rectangle, hence the full height although only
    // this rectangle's rows are set.
    FPending.Filled.resize(static_cast<size_t>(FHeight));
    for (int32_t Row = Rect.Y; Row < Bottom; ++Row)
      FPending.Filled[static_cast<size_t>(Row)] = Rect.X;
    View.Pending = &FPending;
  }
  for (const TCommand& Command : FCommands) {
    TRect Overlap;
    // Only the answer matters here; the view's bounds, set from Rect above, limit the painting.
    if (!Intersect(Command.Box, Rect, Overlap)) continue;
    if (Command.Scaled)
      PaintImageScaled(View, *Command.Image, Command.Source, Command.FX, Command.FY, Command.Scale,
                       Command.How);
    else
      PaintImage(View, *Command.Image, Command.Source, Command.X, Command.Y, Command.How,
                 Command.SourceOpaque);
  }
  if (!FCleared) return;
  for (int32_t Row = Rect.Y; Row < Bottom; ++Row) {
    // With Right at 64, a row whose Filled stands at 48 still gets 16 pixels of the clear colour,
    // from 48 to 63.
    const int32_t Filled = FPending.Filled[static_cast<size_t>(Row)];
    if (Filled < Right)
      FillPixels(FPixels + size_t(Row) * size_t(FWidth) + size_t(Filled), size_t(Right - Filled),
                 FClearColor);
  }
  FPending.Active = false;
}

// The steps build on each other: flags, then rectangles, then paint, which still needs FCommands
// and FCleared. The answer refers to a member that the next Finish rewrites.
const std::vector<TRect>& TRetainedFrame::Finish() {
  if (!FPixels) {
    FRectangles.clear();
    return FRectangles;
  }
  FindDirtyTiles();
  CollectRectangles();
  for (const TRect& Rect : FRectangles)
    Paint(Rect);
  // The comparison goes by digests alone; FPrevious is kept for its hold on the images, and the
  // clear below releases those of the frame before.
  FPrevious.swap(FCommands);
  FCommands.clear();
  FCleared = false;
  return FRectangles;
}
