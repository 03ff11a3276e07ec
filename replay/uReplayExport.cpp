#include "replay/uReplayExport.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/uReplacedFile.h"
#include "display/uGraphics.h"
#include "replay/uReplayPlayer.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace {

constexpr int32_t ViewSize = 640;

std::string Extension(const std::filesystem::path& Output) {
  std::string Text = Output.extension().string();
  std::transform(Text.begin(), Text.end(), Text.begin(),
                 [](unsigned char C) { return std::tolower(C); });
  return Text;
}

// One frame of the view, rendered and read back into Pixels.
void Render(TReplayPlayer& Player, double dt, std::vector<uint32_t>& Pixels) {
  if (!EngineRenderer) throw EExportError("the rendering engine could not be opened");
  EngineRenderer->BeginRender();
  EngineRenderer->Clear(0);
  Player.Frame(dt);
  EngineRenderer->EndRender();
  Pixels.resize(size_t(ViewSize) * ViewSize);
  if (!EngineRenderer->CopyLastFrame(Pixels.data(), int32_t(Pixels.size())))
    throw EExportError("the rendering engine gave no frame");
}

// The colours of the GIF's palette come from boards spread over the match, each caught a tenth
// of a second into a record, when flashes and blasts show.
std::vector<uint32_t> PaletteSample(const TReplay& Replay) {
  TReplayPlayer Player(Replay);
  std::vector<uint32_t> Sample;
  constexpr int32_t Boards = 12;
  for (int32_t I = 0; I < Boards; ++I) {
    Player.SeekRecord(int32_t(Replay.Records.size()) * I / Boards);
    Player.SetPlaying(true);
    std::vector<uint32_t> Frame;
    Render(Player, 0.1, Frame);
    for (size_t P = 0; P < Frame.size(); P += 7)
      Sample.push_back(Frame[P]);
  }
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

TExportSummary ExportAnimation(const TReplay& Replay, const TExportOptions& Options) {
  if (!IsAnimationPath(Options.Output))
    throw EExportError(Options.Output.string() + ": an animation is a .gif or a .webp file");
  std::unique_ptr<TAnimationWriter> Writer =
      Extension(Options.Output) == ".gif" ? MakeGifWriter(ViewSize, ViewSize, PaletteSample(Replay))
                                          : MakeWebpWriter(ViewSize, ViewSize);
  TReplayPlayer Player(Replay);
  Player.SeekRound(Options.From.value_or(0));
  Player.SetSpeed(Options.Speed);
  const int32_t First = Player.Position();
  const int32_t Last = Options.To ? Replay.EndOfRound(*Options.To) : int32_t(Replay.Records.size());
  const double FrameTime = 1.0 / Options.Fps;
  const auto StartMs = [&](int64_t Frame) {
    return int64_t(std::llround(Frame * 1000.0 / Options.Fps));
  };
  std::vector<uint32_t> Pixels;
  int64_t Frames = 0;
  Player.SetPlaying(true);
  do {
    Render(Player, FrameTime, Pixels);
    Writer->Add(Pixels.data(), StartMs(Frames));
    ++Frames;
    if (Options.Progress && (Frames % 25 == 0))
      Options.Progress(Last > First ? double(Player.Position() - First) / (Last - First) : 1.0);
  } while (Player.Position() < Last && Player.Playing());
  const int64_t DurationMs = StartMs(Frames) + FinalHoldMs;
  WriteWhole(Options.Output, Writer->Finish(DurationMs));
  if (Options.Progress) Options.Progress(1.0);
  return {Frames, Writer->Frames(), DurationMs};
}

void ExportStill(const TReplay& Replay, int32_t Round, const std::filesystem::path& Output) {
  TReplayPlayer Player(Replay);
  Player.SeekAfterRound(Round);
  std::vector<uint32_t> Pixels;
  Render(Player, 0, Pixels);
  std::vector<uint8_t> Rgb(Pixels.size() * 3);
  for (size_t I = 0; I < Pixels.size(); ++I) {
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
