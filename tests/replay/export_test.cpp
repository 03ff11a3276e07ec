// Export without a display: the real engine renders offscreen, the real encoders write GIF and
// WebP files, and libwebp and giflib read them back.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <webp/demux.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

#include "base/uVersion.h"
#include "display/uGraphics.h"
#include "replay/uReplayCaption.h"
#include "replay/uReplayExport.h"
#include "tests/replay/uReplayTestKit.h"
#include "tests/support/uProgramRun.h"

namespace {

struct TDecoded {
  int32_t Width = 0, Height = 0;
  std::vector<int64_t> EndsMs;      // when each frame's time is over
  std::vector<uint32_t> LastFrame;  // the canvas after the last frame, 0x00RRGGBB
};

std::string ReadBytes(const std::filesystem::path& Path) {
  std::ifstream Stream(Path, std::ios::binary);
  return {std::istreambuf_iterator<char>(Stream), std::istreambuf_iterator<char>()};
}

TDecoded DecodeWebp(const std::filesystem::path& Path) {
  const std::string Bytes = ReadBytes(Path);
  const WebPData Data{reinterpret_cast<const uint8_t*>(Bytes.data()), Bytes.size()};
  WebPAnimDecoderOptions Options;
  WebPAnimDecoderOptionsInit(&Options);
  Options.color_mode = MODE_BGRA;
  WebPAnimDecoder* Decoder = WebPAnimDecoderNew(&Data, &Options);
  TDecoded Decoded;
  if (!Decoder) return Decoded;
  WebPAnimInfo Info;
  WebPAnimDecoderGetInfo(Decoder, &Info);
  Decoded.Width = int32_t(Info.canvas_width), Decoded.Height = int32_t(Info.canvas_height);
  uint8_t* Canvas = nullptr;
  int Timestamp = 0;
  while (WebPAnimDecoderGetNext(Decoder, &Canvas, &Timestamp)) {
    Decoded.EndsMs.push_back(Timestamp);
    const auto* Pixels = reinterpret_cast<const uint32_t*>(Canvas);
    Decoded.LastFrame.assign(Pixels, Pixels + size_t(Decoded.Width) * size_t(Decoded.Height));
  }
  WebPAnimDecoderDelete(Decoder);
  return Decoded;
}

TDecoded DecodeGif(const std::filesystem::path& Path) {
  int Error = 0;
  GifFileType* Gif = DGifOpenFileName(Path.c_str(), &Error);
  TDecoded Decoded;
  if (!Gif || DGifSlurp(Gif) != GIF_OK) {
    if (Gif) DGifCloseFile(Gif, &Error);
    return Decoded;
  }
  Decoded.Width = Gif->SWidth, Decoded.Height = Gif->SHeight;
  Decoded.LastFrame.assign(size_t(Gif->SWidth) * size_t(Gif->SHeight), 0);
  int64_t EndMs = 0;
  for (int I = 0; I < Gif->ImageCount; ++I) {
    const SavedImage& Image = Gif->SavedImages[I];
    GraphicsControlBlock Control;
    DGifSavedExtensionToGCB(Gif, I, &Control);
    EndMs += Control.DelayTime * 10;
    Decoded.EndsMs.push_back(EndMs);
    const ColorMapObject* Map =
        Image.ImageDesc.ColorMap ? Image.ImageDesc.ColorMap : Gif->SColorMap;
    for (int Y = 0; Y < Image.ImageDesc.Height; ++Y)
      for (int X = 0; X < Image.ImageDesc.Width; ++X) {
        const GifColorType C = Map->Colors[Image.RasterBits[Y * Image.ImageDesc.Width + X]];
        Decoded.LastFrame[size_t(Image.ImageDesc.Top + Y) * size_t(Gif->SWidth) +
                          size_t(Image.ImageDesc.Left + X)] =
            uint32_t(C.Red) << 16 | C.Green << 8 | C.Blue;
      }
  }
  DGifCloseFile(Gif, &Error);
  return Decoded;
}

// The seconds of replay that the records from First to Last take: an arrival or a death none.
double ReplaySeconds(const TReplay& Replay, int32_t First, int32_t Last) {
  const auto Seconds = [](TActionType Type) {
    switch (Type) {
      case atMove:
        return 0.5;
      case atShoot:
        return 0.4;
      case atTakeDamage:
        return 1.0;
      case atExplosion:
        return 0.6;
      default:
        return 0.0;
    }
  };
  double Total = 0;
  for (int32_t I = First; I < Last; ++I)
    Total += Seconds(Replay.Records[size_t(I)].Type);
  return Total;
}

// The frames of FrameSeconds of replay each that show those seconds: the time carries on from one
// record into the next, so only the last frame may be cut short (and sums of seconds in floating
// point may put a frame's end on either side of a record's).
void ExpectFramesFor(int64_t Frames, double Seconds, double FrameSeconds) {
  const auto Exact = int64_t(std::ceil(Seconds / FrameSeconds));
  EXPECT_GE(Frames, Exact - 1);
  EXPECT_LE(Frames, Exact + 1);
}

int32_t FirstRecordOfRound(const TReplay& Replay, int32_t Round) {
  for (const TReplayTurn& Turn : Replay.Turns)
    if (Turn.Round >= Round) return Turn.FirstRecord;
  return int32_t(Replay.Records.size());
}

class ExportTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    UseTheProgramsFolder();
    TGameGraphics::Initialize(0, 640, 640, nullptr);
    ASSERT_TRUE(EngineRenderer) << "the engine opens offscreen";
  }
  static void TearDownTestSuite() { TGameGraphics::Finalize(); }
};

// At 8 times the speed and 25 frames a second a frame is 0.32 seconds of replay, which no record's
// duration is a whole multiple of.
TEST_F(ExportTest, GifAndWebpHoldTheFramesOfTheMatchAndEndOnItsFinalBoard) {
  const TReplay& Replay = TacticianRusherReplay();
  const auto Folder = std::filesystem::temp_directory_path();
  const std::vector<uint32_t> Final = BoardAt(Replay, int32_t(Replay.Records.size()));
  const struct {
    const char* Name;
    TDecoded (*Decode)(const std::filesystem::path&);
    double Tolerance;  // the mean difference the encoding may leave, per channel of 255
  } Kinds[] = {{"replay.gif", DecodeGif, 12}, {"replay.webp", DecodeWebp, 20}};
  for (const auto& Kind : Kinds) {
    const auto Output = Folder / (std::to_string(getpid()) + Kind.Name);
    const TExportSummary Summary = ExportAnimation(Replay, {Output, 8, 25, {}, {}, {}});
    ExpectFramesFor(Summary.FramesRendered,
                    ReplaySeconds(Replay, 0, int32_t(Replay.Records.size())), 0.32);
    EXPECT_EQ(Summary.DurationMs, Summary.FramesRendered * 40 + FinalHoldMs) << Kind.Name;
    const TDecoded Decoded = Kind.Decode(Output);
    std::filesystem::remove(Output);
    EXPECT_EQ(Decoded.Width, 640) << Kind.Name;
    EXPECT_EQ(Decoded.Height, 640) << Kind.Name;
    EXPECT_EQ(int64_t(Decoded.EndsMs.size()), Summary.FramesWritten) << Kind.Name;
    EXPECT_GT(Summary.FramesWritten, Summary.FramesRendered / 2)
        << "the board moves in most frames";
    ASSERT_FALSE(Decoded.EndsMs.empty()) << Kind.Name;
    EXPECT_EQ(Decoded.EndsMs.back(), Summary.DurationMs) << Kind.Name;
    const std::vector<uint32_t> Empty = BoardAt(Replay, 0);
    EXPECT_LT(DifferenceWhereTheyDiffer(Decoded.LastFrame, Final, Empty), Kind.Tolerance)
        << Kind.Name << ": the last frame shows the final board";
    EXPECT_GT(DifferenceWhereTheyDiffer(Decoded.LastFrame, Empty, Final), 40)
        << Kind.Name << ": and not the empty field";
  }
}

// The length of an animation is the replay's time over the speed, whatever the frame rate: at 5,
// 10 and 25 frames a second the same replay at 4 times its pace lasts as long, within a frame.
TEST_F(ExportTest, TheSpeedAloneSetsTheLength) {
  const TReplay& Replay = TacticianRusherReplay();
  const auto Output =
      std::filesystem::temp_directory_path() / (std::to_string(getpid()) + "length.webp");
  const double Seconds = ReplaySeconds(Replay, 0, int32_t(Replay.Records.size())) / 4;
  for (const int32_t Fps : {5, 10, 25}) {
    const TExportSummary Summary = ExportAnimation(Replay, {Output, 4, Fps, {}, {}, {}});
    EXPECT_NEAR(double(Summary.DurationMs - FinalHoldMs), Seconds * 1000, 1000.0 / Fps)
        << Fps << " frames a second";
  }
  std::filesystem::remove(Output);
}

TEST_F(ExportTest, FromAndToExportOnlyThoseRounds) {
  const TReplay& Replay = TacticianRusherReplay();
  const auto Output =
      std::filesystem::temp_directory_path() / (std::to_string(getpid()) + "part.webp");
  const TExportSummary Summary = ExportAnimation(Replay, {Output, 4, 25, 2, 3, {}});
  const int32_t First = FirstRecordOfRound(Replay, 2), Last = FirstRecordOfRound(Replay, 4);
  ExpectFramesFor(Summary.FramesRendered, ReplaySeconds(Replay, First, Last), 0.16);
  EXPECT_LT(DifferenceWhereTheyDiffer(DecodeWebp(Output).LastFrame, BoardAt(Replay, Last),
                                      BoardAt(Replay, First)),
            12)
      << "the part ends on the board after round 3, not the one it began with";
  std::filesystem::remove(Output);
}

// Keeps every frame it is given, as the encoders are given them.
class TFrameKeeper final : public TAnimationWriter {
 public:
  explicit TFrameKeeper(size_t Pixels) : FPixels(Pixels) {}
  void Add(const uint32_t* Pixels, int64_t StartMs) override {
    Kept.emplace_back(Pixels, Pixels + FPixels);
    KeptStartsMs.push_back(StartMs);
  }
  std::string Finish(int64_t) override { return {}; }
  int64_t Frames() const override { return int64_t(Kept.size()); }

  std::vector<std::vector<uint32_t>> Kept;
  std::vector<int64_t> KeptStartsMs;

 private:
  size_t FPixels;
};

struct TKeptAnimation {
  TExportSummary Summary;
  std::vector<std::vector<uint32_t>> Frames;
  std::vector<int64_t> StartsMs;
};

TKeptAnimation KeptAnimation(const TReplay& Replay, bool Caption) {
  TExportOptions Options{"kept.webp", 8, 25, {}, {}, {}, Caption};
  TFrameKeeper Keeper(size_t(AnimationWidth) * size_t(AnimationHeight(Options)));
  const TExportSummary Summary = RenderAnimation(Replay, Options, Keeper);
  return {Summary, std::move(Keeper.Kept), std::move(Keeper.KeptStartsMs)};
}

constexpr size_t BoardPixels = 640 * 640;

std::vector<uint32_t> BandOf(const std::vector<uint32_t>& Frame) {
  return {Frame.begin() + long(BoardPixels), Frame.end()};
}

// The band the engine draws for Caption, alone.
std::vector<uint32_t> BandFor(const TCaption& Caption) {
  EngineRenderer->BeginRender();
  DrawCaption(Caption, 640);
  EngineRenderer->EndRender();
  std::vector<uint32_t> Pixels(BoardPixels);
  EngineRenderer->CopyLastFrame(Pixels.data(), int32_t(Pixels.size()));
  Pixels.resize(size_t(640) * CaptionHeight);
  return Pixels;
}

// The caption adds its band below the board and nothing else: the board of every frame is the
// board without it, pixel for pixel, and the frames and their times are the same.
TEST_F(ExportTest, TheCaptionIsABandBelowTheBoardAndChangesNothingElse) {
  const TReplay& Replay = TacticianRusherReplay();
  const TKeptAnimation Plain = KeptAnimation(Replay, false);
  const TKeptAnimation Captioned = KeptAnimation(Replay, true);
  EXPECT_EQ(Captioned.Summary.FramesRendered, Plain.Summary.FramesRendered);
  EXPECT_EQ(Captioned.Summary.DurationMs, Plain.Summary.DurationMs) << "the length is the same";
  ASSERT_EQ(Captioned.StartsMs, Plain.StartsMs);
  EXPECT_EQ(AnimationHeight({"x.gif", 1, 25, {}, {}, {}, true}), 640 + CaptionHeight);
  for (size_t I = 0; I < Plain.Frames.size(); ++I) {
    ASSERT_EQ(Plain.Frames[I].size(), BoardPixels);
    ASSERT_EQ(Captioned.Frames[I].size(), BoardPixels + size_t(640) * CaptionHeight);
    ASSERT_TRUE(
        std::equal(Plain.Frames[I].begin(), Plain.Frames[I].end(), Captioned.Frames[I].begin()))
        << "frame " << I << ": the board above the band is the board without a caption";
  }
}

// The texts of the band, in the order the match goes: the placement, rounds 1 to N, and the
// result the file ends with; written here from what the file says, not from the caption's code.
std::vector<TCaption> ExpectedCaptions(const TReplay& Replay) {
  const std::vector<std::string> Players{"tactician", "rusher"};
  EXPECT_EQ(Replay.Players, (std::vector<std::string>{"tactician.dll", "rusher.dll"}));
  const auto Rounds = (*Replay.Result)["rounds"].get<int32_t>();
  EXPECT_EQ((*Replay.Result)["winner"], 1) << "tactician beats rusher";
  std::vector<TCaption> Captions{{Players, "Placement"}};
  for (int32_t Round = 1; Round <= Rounds; ++Round)
    Captions.push_back(
        {Players, "Round " + std::to_string(Round) + " of " + std::to_string(Rounds)});
  Captions.push_back(
      {Players, "tactician (team 1) wins after " + std::to_string(Rounds) + " rounds"});
  return Captions;
}

TEST_F(ExportTest, TheCaptionSaysThePlayersTheRoundAndTheResultOfTheReplay) {
  const TReplay& Replay = TacticianRusherReplay();
  const std::vector<TCaption> Expected = ExpectedCaptions(Replay);
  std::vector<std::vector<uint32_t>> Bands;
  for (const TCaption& Caption : Expected)
    Bands.push_back(BandFor(Caption));
  for (size_t I = 1; I < Bands.size(); ++I)
    ASSERT_NE(Bands[I], Bands[I - 1]) << "the band shows the text: " << Expected[I].Progress;
  const TKeptAnimation Captioned = KeptAnimation(Replay, true);
  // Each frame's band is one of the expected, never an earlier one than the frame before. The
  // placement takes no time: the first frame may be one into round 1 already.
  size_t Shown = 0;
  for (size_t I = 0; I < Captioned.Frames.size(); ++I) {
    const std::vector<uint32_t> Band = BandOf(Captioned.Frames[I]);
    const auto Found = std::find(Bands.begin() + long(Shown), Bands.end(), Band);
    ASSERT_NE(Found, Bands.end()) << "frame " << I << " shows none of the captions due";
    Shown = size_t(Found - Bands.begin());
    if (I == 0) {
      EXPECT_LE(Shown, 1u) << "the first frame: the placement or round 1";
    }
  }
  EXPECT_EQ(Shown, Bands.size() - 1) << "the last frame: the result";
  EXPECT_EQ(PlayersLine({"tactician", "rusher", "idle"}),
            "tactician (team 1) against rusher (team 2) against idle (team 3)");
}

// arena-replay --caption, as a user runs it: the animations grow by the band and last as long.
// (The page's caption is tested in the browser, tests/web, where the page is built.)
TEST_F(ExportTest, TheProgramsCaptionMakesTheFramesTallerAndTheExportNoLonger) {
  const auto Folder = std::filesystem::temp_directory_path();
  const std::string Replay = Quoted(TacticianRusherFile().string());
  const struct {
    const char* Extension;
    TDecoded (*Decode)(const std::filesystem::path&);
  } Kinds[] = {{".gif", DecodeGif}, {".webp", DecodeWebp}};
  for (const auto& Kind : Kinds) {
    std::vector<TDecoded> Decoded;
    for (const char* Caption : {"", "--caption "}) {
      const auto Output = Folder / (std::to_string(getpid()) + "caption" + Kind.Extension);
      const TProgramRun Run = RunShell(Quoted(ARENA_REPLAY) + " --speed 8 " + Caption +
                                       "--export " + Quoted(Output.string()) + " " + Replay);
      EXPECT_EQ(Run.Status, 0) << Caption << Kind.Extension << "\n" << Run.Err;
      Decoded.push_back(Kind.Decode(Output));
      std::filesystem::remove(Output);
    }
    EXPECT_EQ(Decoded[0].Width, 640) << Kind.Extension;
    EXPECT_EQ(Decoded[0].Height, 640) << Kind.Extension;
    EXPECT_EQ(Decoded[1].Width, 640) << Kind.Extension;
    EXPECT_EQ(Decoded[1].Height, 640 + CaptionHeight) << Kind.Extension;
    ASSERT_FALSE(Decoded[0].EndsMs.empty() || Decoded[1].EndsMs.empty()) << Kind.Extension;
    EXPECT_EQ(Decoded[1].EndsMs.back(), Decoded[0].EndsMs.back())
        << Kind.Extension << ": the caption leaves the length as it was";
  }
}

// The program itself, as a user runs it: its statuses and messages for files and arguments.
TEST_F(ExportTest, TheProgramSaysWhatIsWrongWithAFileOrAnArgument) {
  const auto Folder = std::filesystem::temp_directory_path();
  const auto Damaged = Folder / (std::to_string(getpid()) + "damaged.jsonl");
  const auto Foreign = Folder / (std::to_string(getpid()) + "foreign.jsonl");
  const std::string Text = ReadBytes(TacticianRusherFile());
  std::ofstream(Damaged) << Text.substr(0, Text.size() / 2);
  std::ofstream(Foreign) << R"({"type":"atAdd","begin":[0,7],"end":[0,7]})" << '\n';
  const auto Still = Folder / (std::to_string(getpid()) + "still.png");
  const struct {
    std::string Arguments;
    int Status;
    std::string Said;
  } Cases[] = {
      {"--still 3 --export " + Quoted(Still.string()) + " " + Quoted(Damaged.string()), 0,
       "warning: " + Damaged.string() + ":"},
      {"--export " + Quoted((Folder / "x.webp").string()) + " " + Quoted(Foreign.string()), 1,
       Foreign.string() + ": not an arena replay file"},
      {"--export x.webp /no/such/replay.jsonl", 1, "/no/such/replay.jsonl: no such replay file"},
      {"--export x.avi " + Quoted(Damaged.string()), 2, "--export writes a .gif or a .webp"},
      {"--speed 32 --export x.gif " + Quoted(Damaged.string()), 2, "--speed wants a number"},
      {"--fps 0 --export x.gif " + Quoted(Damaged.string()), 2, "--fps wants a number"},
      {"--from 5 --to 2 --export x.gif " + Quoted(Damaged.string()), 2, "--from is after --to"},
      {"--still 99 --export x.png " + Quoted(TacticianRusherFile().string()), 2,
       "--still 99: the replay has "},
      {"--from 99 --export x.gif " + Quoted(TacticianRusherFile().string()), 2,
       "--from 99: the replay has "},
      {"--to 1001 --export x.gif " + Quoted(TacticianRusherFile().string()), 2,
       "--to 1001: the replay has "},
      {"--still 2 " + Quoted(Damaged.string()), 2, "--still wants --export"},
      {"--caption --still 2 --export x.png " + Quoted(Damaged.string()), 2,
       "--caption goes with --export OUT.gif, OUT.webp or OUT.html"},
      {"--caption " + Quoted(Damaged.string()), 2, "--caption goes with --export"},
      {"", 2, "no replay file given"},
      {"--play " + Quoted(ARENA_PLAYERS_DIR "/rusher.dll"), 2, "--play wants two players"},
      {"--play --export x.gif a.dll b.dll", 2, "--play shows the match"},
      {"--map fords " + Quoted(Damaged.string()), 2, "go with --play"},
  };
  for (const auto& Case : Cases) {
    const TProgramRun Run = RunShell(Quoted(ARENA_REPLAY) + " " + Case.Arguments);
    EXPECT_EQ(Run.Status, Case.Status) << Case.Arguments << "\n" << Run.Err;
    EXPECT_NE(Run.Err.find(Case.Said), std::string::npos) << Case.Arguments << "\n" << Run.Err;
  }
  EXPECT_TRUE(std::filesystem::is_regular_file(Still))
      << "a damaged file is shown as far as it goes";
  for (const auto& File : {Damaged, Foreign, Still})
    std::filesystem::remove(File);
  const TProgramRun Headless =
      RunShell("env -u DISPLAY -u QT_QPA_PLATFORM " + Quoted(ARENA_REPLAY) + " " +
               Quoted(TacticianRusherFile().string()));
  EXPECT_EQ(Headless.Status, 4) << Headless.Err;
  EXPECT_NE(Headless.Err.find("needs an X display"), std::string::npos) << Headless.Err;
  const TProgramRun HeadlessPlay = RunShell(
      "env -u DISPLAY -u QT_QPA_PLATFORM " + Quoted(ARENA_REPLAY) + " --play " +
      Quoted(ARENA_PLAYERS_DIR "/rusher.dll") + " " + Quoted(ARENA_PLAYERS_DIR "/rusher.dll"));
  EXPECT_EQ(HeadlessPlay.Status, 4) << HeadlessPlay.Err;
  EXPECT_NE(HeadlessPlay.Err.find("arena-run plays a match without one"), std::string::npos)
      << HeadlessPlay.Err;
  const TProgramRun Version = RunShell(Quoted(ARENA_REPLAY) + " --version");
  EXPECT_EQ(Version.Out, "arena-replay " ARENA_VERSION "\n");
}

}  // namespace
