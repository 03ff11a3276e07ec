/*
 * Steps a replay through a player at a fixed time step, reads each frame back from the engine and
 * hands it to an encoder, or turns a single board into a PNG. The renderer is shared, so each
 * picture is read back right after its own begin and end, before the next one replaces it.
 * ExportAnimation samples colours first when the output is a GIF, then RenderAnimation feeds the
 * writer, and the file is written only once encoding has finished.
 */
#include "replay/uReplayExport.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/uReplacedFile.h"
#include "display/uGraphics.h"
#include "replay/uReplayCaption.h"
#include "replay/uReplayPlayer.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace {

constexpr int32_t ViewSize = AnimationWidth;

std::string Extension(const std::filesystem::path& Output) {
  std::string Text = Output.extension().string();
  // The parameter is unsigned char because tolower is undefined for negative char values.
  std::transform(Text.begin(), Text.end(), Text.begin(),
                 [](unsigned char C) { return std::tolower(C); });
  return Text;
}

void ReadFrame(std::vector<uint32_t>& Pixels) {
  Pixels.resize(size_t(ViewSize) * ViewSize);
  if (!EngineRenderer->CopyLastFrame(Pixels.data(), int32_t(Pixels.size())))
    throw EExportError("the rendering engine gave no frame");
}

// One frame of the view, rendered and read back into Pixels.
void Render(TReplayPlayer& Player, double dt, std::vector<uint32_t>& Pixels) {
  if (!EngineRenderer) throw EExportError("the rendering engine could not be opened");
  EngineRenderer->BeginRender();
  EngineRenderer->Clear(0);
  Player.Frame(dt);
  EngineRenderer->EndRender();
  ReadFrame(Pixels);
}

// The caption's band, rendered by the engine in a frame of its own, and again only when the
// text changes: once a turn, where the board changes every frame.
class TCaptionBand {
 public:
  const std::vector<uint32_t>& Pixels(const TCaption& Caption) {
    // The empty check makes the first call draw even if its caption equals a default one. The
    // reference returned holds until a call with another text redraws the band.
    if (FPixels.empty() || Caption != FShown) {
      EngineRenderer->BeginRender();
      DrawCaption(Caption, ViewSize);
      EngineRenderer->EndRender();
      ReadFrame(FPixels);
      // The read-back is a whole view of 640 by 640, with the band in its top rows. Keeping the
      // first 640 * 40 = 25600 pixels leaves the caption alone.
      FPixels.resize(size_t(ViewSize) * CaptionHeight);
      FShown = Caption;
    }
    return FPixels;
  }

 private:
  TCaption FShown;
  std::vector<uint32_t> FPixels;
};

// The frame of the animation after dt more seconds: the board, and the caption below it.
void RenderFrame(TReplayPlayer& Player, double dt, TCaptionBand* Band,
                 std::vector<uint32_t>& Pixels) {
  // The board comes first: Render checks that the engine is open, moves the player on so that
  // CaptionOf describes this very frame, and resizes Pixels to the view, which drops the band
  // appended last time.
  Render(Player, dt, Pixels);
  if (!Band) return;
  const std::vector<uint32_t>& Caption = Band->Pixels(CaptionOf(Player));
  Pixels.insert(Pixels.end(), Caption.begin(), Caption.end());
}

// The colours of the GIF's palette come from boards spread over the match, each caught a tenth
// of a second into a record, when flashes and blasts show.
std::vector<uint32_t> PaletteSample(const TReplay& Replay) {
  TReplayPlayer Player(Replay);
  std::vector<uint32_t> Sample;
  constexpr int32_t Boards = 12;
  for (int32_t I = 0; I < Boards; ++I) {
    // With 240 records the boards start at records 0, 20, 40 and so on up to 220.
    Player.SeekRecord(int32_t(Replay.Records.size()) * I / Boards);
    Player.SetPlaying(true);
    std::vector<uint32_t> Frame;
    Render(Player, 0.1, Frame);
    // One pixel in seven keeps the sample small. As 640 is not a multiple of 7, the columns taken
    // shift from row to row.
    for (size_t P = 0; P < Frame.size(); P += 7)
      Sample.push_back(Frame[P]);
  }
  return Sample;
}

// With the caption, the palette holds the band's colours too: those of its last text, the
// result, whose yellow and white the text of every turn shares.
std::vector<uint32_t> PaletteSample(const TReplay& Replay, bool Caption) {
  std::vector<uint32_t> Sample = PaletteSample(Replay);
  if (!Caption) return Sample;
  TReplayPlayer Player(Replay);
  Player.SeekRecord(int32_t(Replay.Records.size()));
  TCaptionBand Band;
  const std::vector<uint32_t>& Pixels = Band.Pixels(CaptionOf(Player));
  // The band goes in whole, not one pixel in seven, so its few colours count for more when the
  // palette is chosen.
  Sample.insert(Sample.end(), Pixels.begin(), Pixels.end());
  return Sample;
}

}  // namespace

void WriteWhole(const std::filesystem::path& Output, const std::string& Bytes) {
  TReplacedFile File(Output);
  if (!File.Open()) throw EExportError(Output.string() + ": " + File.Error());
  File.Write(Bytes);
  if (!File.Commit()) throw EExportError(Output.string() + ": " + File.Error());
}

bool IsPagePath(const std::filesystem::path& Output) {
  const std::string Kind = Extension(Output);
  return Kind == ".html" || Kind == ".htm";
}

bool IsAnimationPath(const std::filesystem::path& Output) {
  const std::string Kind = Extension(Output);
  return Kind == ".gif" || Kind == ".webp";
}

int32_t AnimationHeight(const TExportOptions& Options) {
  return ViewSize + (Options.Caption ? CaptionHeight : 0);
}

TExportSummary RenderAnimation(const TReplay& Replay, const TExportOptions& Options,
                               TAnimationWriter& Writer) {
  TReplayPlayer Player(Replay);
  Player.SeekRound(Options.From.value_or(0));
  Player.SetSpeed(Options.Speed);
  const int32_t First = Player.Position();
  const int32_t Last = Options.To ? Replay.EndOfRound(*Options.To) : int32_t(Replay.Records.size());
  const double FrameTime = 1.0 / Options.Fps;
  // Computed from the frame's number rather than summed, so rounding never builds up: at 30 frames
  // a second the starts are 0, 33, 67 and 100 ms.
  const auto StartMs = [&](int64_t Frame) {
    return int64_t(std::llround(Frame * 1000.0 / Options.Fps));
  };
  std::optional<TCaptionBand> Band;
  if (Options.Caption) Band.emplace();
  std::vector<uint32_t> Pixels;
  int64_t Frames = 0;
  Player.SetPlaying(true);
  // The body runs before the test, so even an empty range gives one frame. The loop also ends when
  // the player stops by itself before Last.
  do {
    RenderFrame(Player, FrameTime, Band ? &*Band : nullptr, Pixels);
    // Pixels holds AnimationWidth by AnimationHeight(Options) pixels, so Writer must have been
    // made for that size.
    Writer.Add(Pixels.data(), StartMs(Frames));
    ++Frames;
    if (Options.Progress && (Frames % 25 == 0))
      Options.Progress(Last > First ? double(Player.Position() - First) / (Last - First) : 1.0);
  } while (Player.Position() < Last && Player.Playing());
  // At 25 frames a second, 100 frames give 4000 + 2000 = 6000 ms, the end time that Finish needs
  // for the last frame.
  return {Frames, Writer.Frames(), StartMs(Frames) + FinalHoldMs};
}

TExportSummary ExportAnimation(const TReplay& Replay, const TExportOptions& Options) {
  if (!IsAnimationPath(Options.Output))
    throw EExportError(Options.Output.string() + ": an animation is a .gif or a .webp file");
  const int32_t Height = AnimationHeight(Options);
  // The GIF writer fixes its palette when it is made, so the sample is rendered beforehand, with
  // players of its own that leave the animation's player alone.
  std::unique_ptr<TAnimationWriter> Writer =
      Extension(Options.Output) == ".gif"
          ? MakeGifWriter(ViewSize, Height, PaletteSample(Replay, Options.Caption))
          : MakeWebpWriter(ViewSize, Height);
  const TExportSummary Summary = RenderAnimation(Replay, Options, *Writer);
  // Finish runs before WriteWhole is entered, so an encoder that fails raises before the output is
  // opened.
  WriteWhole(Options.Output, Writer->Finish(Summary.DurationMs));
  if (Options.Progress) Options.Progress(1.0);
  return {Summary.FramesRendered, Writer->Frames(), Summary.DurationMs};
}

void ExportStill(const TReplay& Replay, int32_t Round, const std::filesystem::path& Output) {
  TReplayPlayer Player(Replay);
  Player.SeekAfterRound(Round);
  std::vector<uint32_t> Pixels;
  // A step of 0 draws the board as the seek left it.
  Render(Player, 0, Pixels);
  std::vector<uint8_t> Rgb(Pixels.size() * 3);
  for (size_t I = 0; I < Pixels.size(); ++I) {
    // Each ARGB pixel becomes three bytes without its alpha: 0xFF102030 gives 0x10, 0x20, 0x30.
    Rgb[I * 3] = uint8_t(Pixels[I] >> 16);
    Rgb[I * 3 + 1] = uint8_t(Pixels[I] >> 8);
    Rgb[I * 3 + 2] = uint8_t(Pixels[I]);
  }
  std::string Bytes;
  const auto Append = [](void* Context, void* Data, int Size) {
    static_cast<std::string*>(Context)->append(static_cast<const char*>(Data), size_t(Size));
  };
  if (!stbi_write_png_to_func(Append, &Bytes, ViewSize, ViewSize, 3, Rgb.data(), ViewSize * 3))
    throw EExportError(Output.string() + ": the picture could not be encoded");
  WriteWhole(Output, Bytes);
}
