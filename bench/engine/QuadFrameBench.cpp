// Busy battle frames of 640 by 640, drawn by our engine and, beside it, by QPainter into a QImage,
// doing the same work: the standard map's 64 cells (the opaque field copied under each, forest or
// lake blended over 12), 16 unit sprites (frame, tinted marking frame, health number right-aligned
// at (x + 70, y + 60) from the same glyph atlas in both) and 9 explosion flashes, over a frame
// filled with transparent black. The frames move as the replay moves them: one tank slides 160
// pixels a second at 16 ms a frame, the explosion's flashes step every tenth of a second, and one
// unit blinks its damaged colour and shows a new health number. Ours is measured with its end of
// frame, which copies what was painted into the finished frame as presenting copies it into the
// shared-memory image; a third run makes ours paint every tile of every frame (the clear colour
// changes each frame), its cost when everything changes. The pictures are the program's own from
// assets/textures/ and assets/fonts/ when they exist, else stand-ins made here.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <stdlib.h>

#include <QColor>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QTemporaryDir>

#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/QuadEngine.h"
#include "model/uRefCounted.h"

namespace {

constexpr int Cell = 80;
constexpr uint32_t White = 0xFFFFFFFF;
constexpr std::array<uint32_t, 2> Markings = {0xFEFF0000, 0xFE0000FF};

// --- The scene ----------------------------------------------------------------------------------

enum class TGround { Field, Forest, Lake };

TGround GroundOf(int X, int Y) {
  if ((X == 3 || X == 4 || X == 2 || X == 5) && (Y == 3 || Y == 4)) return TGround::Forest;
  if ((X == 3 || X == 4) && (Y == 2 || Y == 5)) return TGround::Lake;
  return TGround::Field;
}

struct TUnit {
  double X, Y;  // pixels
  int Team;     // 0 or 1
  int Facing;   // frame 0 to 3
  int Health;
};

// The scene at frame Step: the first unit slides right and back, the fourth blinks.
struct TMoment {
  std::vector<TUnit> Units;
  int FlashFrame;  // added to each flash's own frame
  bool Blinking;   // the fourth unit shows its damaged colour
};

constexpr uint32_t DamagedMarkings[2] = {0x7FFF0000, 0x7F0000FF};

std::vector<TUnit> Units() {
  std::vector<TUnit> Result;
  for (int I = 0; I < 8; ++I) {
    const double Row = I * Cell, Inward = (I % 2) * Cell;
    Result.push_back({Inward, Row, 0, 0, 9 - I});
    Result.push_back({7 * Cell - Inward, Row, 1, 1, I == 3 ? -2 : 2 + I});
  }
  return Result;
}

struct TFlash {
  int X, Y;   // pixels
  int Frame;  // 0 to 5
};

TMoment MomentOf(const std::vector<TUnit>& Start, int Step) {
  TMoment Moment{Start, Step / 6, Step / 12 % 2 == 1};
  const int Phase = Step % 100;
  Moment.Units[0].X += 2.56 * (Phase < 50 ? Phase : 100 - Phase);
  Moment.Units[3].Health -= Step / 12 % 5;
  return Moment;
}

std::vector<TFlash> Flashes() {
  std::vector<TFlash> Result;
  for (int X = 2; X <= 4; ++X)
    for (int Y = 4; Y <= 6; ++Y)
      Result.push_back({X * Cell + 30, Y * Cell + 30, (X + Y) % 6});
  return Result;
}

// --- The pictures -------------------------------------------------------------------------------

struct TAssets {
  std::string Field, Forest, Lake, Tank, Bang, FontAtlas, FontMetrics;
};

bool Exists(const std::string& Path) {
  return QFile::exists(QString::fromStdString(Path));
}

// Stand-in pictures of the right sizes, for a tree whose assets are not made yet.
TAssets StandIns(const QTemporaryDir& Dir) {
  const std::string Folder = Dir.path().toStdString() + "/";
  TAssets Assets{Folder + "field.png",    Folder + "wood.png", Folder + "lake.png",
                 Folder + "tank_all.png", Folder + "bang.png", Folder + "tex.bmp",
                 Folder + "uv.qef"};
  auto Make = [](int W, int H, auto Pixel) {
    QImage Image(W, H, QImage::Format_ARGB32);
    for (int Y = 0; Y < H; ++Y)
      for (int X = 0; X < W; ++X)
        Image.setPixel(X, Y, Pixel(X, Y));
    return Image;
  };
  Make(80, 80, [](int X, int Y) {
    return qRgba(60 + (X * Y) % 40, 140 + X % 30, 50, 255);
  }).save(QString::fromStdString(Assets.Field));
  Make(80, 80, [](int X, int Y) {
    const int D = (X - 40) * (X - 40) + (Y - 40) * (Y - 40);
    return qRgba(20, 90 + X % 20, 30, D < 1400 ? 255 : D < 1600 ? 128 : 0);
  }).save(QString::fromStdString(Assets.Forest));
  Make(80, 80, [](int X, int Y) {
    const int D = (X - 40) * (X - 40) + (Y - 40) * (Y - 40);
    return qRgba(40, 80, 200 + Y % 40, D < 1000 ? 230 : D < 1300 ? 100 : 0);
  }).save(QString::fromStdString(Assets.Lake));
  Make(320, 160, [](int X, int Y) {
    const int LX = X % 80, LY = Y % 80;
    const bool Body = LX > 15 && LX < 65 && LY > 20 && LY < 60;
    if (Y >= 80) return qRgba(255, 255, 255, Body && LY < 30 ? 255 : 0);
    return qRgba(90, 90, 70, Body ? 255 : 0);
  }).save(QString::fromStdString(Assets.Tank));
  Make(144, 24, [](int X, int Y) {
    const int D = (X % 24 - 12) * (X % 24 - 12) + (Y - 12) * (Y - 12);
    return qRgba(255, 200, 40, D < 100 ? 255 - D : 0);
  }).save(QString::fromStdString(Assets.Bang));
  // A font of digits and the minus sign, each a box 7 by 10, in our format.
  QImage Atlas(96, 16, QImage::Format_RGB32);
  Atlas.fill(Qt::black);
  for (int G = 0; G < 11; ++G)
    for (int Y = 1; Y < 11; ++Y)
      for (int X = G * 8 + 1; X < G * 8 + 8; ++X)
        if (G < 10 || (Y > 4 && Y < 7)) Atlas.setPixel(X, Y, qRgb(255, 255, 255));
  Atlas.save(QString::fromStdString(Assets.FontAtlas), "BMP");
  std::string Metrics = "qef 1\natlas 96 16 line 14\n";
  for (int G = 0; G < 11; ++G)
    Metrics += "glyph " + std::to_string(G < 10 ? 0x30 + G : 0x2D) + " " +
               std::to_string(G * 8 + 1) + " 1 7 10 0 2 8\n";
  if (FILE* File = std::fopen(Assets.FontMetrics.c_str(), "wb")) {
    std::fputs(Metrics.c_str(), File);
    std::fclose(File);
  }
  return Assets;
}

const TAssets& Assets() {
  static QTemporaryDir Dir;
  static const TAssets Result = [] {
    const std::string Root = ARENA_ASSETS_DIR;
    TAssets Real{Root + "/textures/field.jpg", Root + "/textures/wood.png",
                 Root + "/textures/lake.png",  Root + "/textures/tank_all.png",
                 Root + "/textures/bang.png",  Root + "/fonts/tex.bmp",
                 Root + "/fonts/uv.qef"};
    for (const std::string* Path : {&Real.Field, &Real.Forest, &Real.Lake, &Real.Tank, &Real.Bang,
                                    &Real.FontAtlas, &Real.FontMetrics})
      if (!Exists(*Path)) {
        std::fprintf(stderr, "%s is missing: the benchmark uses stand-in pictures\n",
                     Path->c_str());
        return StandIns(Dir);
      }
    return Real;
  }();
  return Result;
}

std::u16string Number(int Health) {
  const std::string Text = std::to_string(Health);
  return std::u16string(Text.begin(), Text.end());
}

// --- Our engine ---------------------------------------------------------------------------------

TRef<IQuadDevice> LoadDevice() {
  static void* Library = dlopen(QEI_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
  TRef<IQuadDevice> Device;
  if (!Library) return Device;
  if (auto Create = reinterpret_cast<TCreateQuadDevice>(dlsym(Library, "CreateQuadDevice")))
    Create(Device.Receive());
  return Device;
}

struct TQeiScene {
  TRef<IQuadDevice> Device;
  TRef<IQuadRender> Render;
  TRef<IQuadTexture> Field, Forest, Lake, Tank, Bang;
  TRef<IQuadFont> Font;
  std::vector<TUnit> UnitList = Units();
  std::vector<TFlash> FlashList = Flashes();

  bool Load() {
    Device = LoadDevice();
    if (!Device) return false;
    Device->CreateRender(Render.Receive());
    Render->Initialize(0, 640, 640, false, true);
    const TAssets& A = Assets();
    auto Texture = [&](TRef<IQuadTexture>& T, const std::string& Path, int Size) {
      Device->CreateTexture(T.Receive());
      T->LoadFromFile(0, Path.c_str(), Size, Size, -1);
    };
    Texture(Field, A.Field, 0);
    Texture(Forest, A.Forest, 0);
    Texture(Lake, A.Lake, 0);
    Texture(Tank, A.Tank, 80);
    Texture(Bang, A.Bang, 24);
    Device->CreateFont(Font.Receive());
    Font->LoadFromFile(A.FontAtlas.c_str(), A.FontMetrics.c_str());
    return true;
  }

  // One frame as the display draws it; ClearColor 0 as the program clears.
  void Frame(int Step, uint32_t ClearColor) {
    const TMoment Moment = MomentOf(UnitList, Step);
    Render->BeginRender();
    Render->Clear(ClearColor);
    for (int X = 0; X < 8; ++X)
      for (int Y = 0; Y < 8; ++Y) {
        Render->SetBlendMode(qbmSrcAlpha);
        Field->Draw(X * Cell, Y * Cell, White);
        const TGround Ground = GroundOf(X, Y);
        if (Ground == TGround::Forest) this->Forest->Draw(X * Cell, Y * Cell, White);
        if (Ground == TGround::Lake) this->Lake->Draw(X * Cell, Y * Cell, White);
        Render->SetBlendMode(qbmNone);
      }
    Render->SetBlendMode(qbmSrcAlpha);
    for (size_t I = 0; I < Moment.Units.size(); ++I) {
      const TUnit& Unit = Moment.Units[I];
      const size_t Team = static_cast<size_t>(Unit.Team);
      const uint32_t Marking = I == 3 && Moment.Blinking ? DamagedMarkings[Team] : Markings[Team];
      Tank->DrawFrame(Unit.X, Unit.Y, static_cast<uint16_t>(Unit.Facing), White);
      Tank->DrawFrame(Unit.X, Unit.Y, static_cast<uint16_t>(Unit.Facing + 4), Marking);
      Font->TextOut(static_cast<float>(Unit.X + 70), static_cast<float>(Unit.Y + 60), 1.0f,
                    Number(Unit.Health).c_str(), White, qfaRight);
      Tank->DrawFrame(Unit.X, Unit.Y, 0xFFFF, White);  // no shot: the flash past the last frame
    }
    for (const TFlash& Flash : FlashList)
      Bang->DrawFrame(Flash.X, Flash.Y,
                      static_cast<uint16_t>((Flash.Frame + Moment.FlashFrame) % 6), White);
    Render->SetBlendMode(qbmNone);
    Render->EndRender();
  }
};

void QeiFrames(benchmark::State& State, bool EveryTile) {
  TQeiScene Scene;
  if (!Scene.Load()) {
    State.SkipWithError("libqei.so does not load");
    return;
  }
  int Step = 0;
  for (auto _ : State) {
    Scene.Frame(Step, EveryTile ? static_cast<uint32_t>(Step % 2) << 24 : 0);
    ++Step;
    benchmark::ClobberMemory();
  }
  State.SetItemsProcessed(State.iterations());
}

void BM_QeiBusyFrame(benchmark::State& State) {
  QeiFrames(State, false);
}
BENCHMARK(BM_QeiBusyFrame)->Unit(benchmark::kMicrosecond);

void BM_QeiFrameEveryTilePainted(benchmark::State& State) {
  QeiFrames(State, true);
}
BENCHMARK(BM_QeiFrameEveryTilePainted)->Unit(benchmark::kMicrosecond);

// --- QPainter -----------------------------------------------------------------------------------

// A glyph of our font's metrics file: where it lies in the atlas and how it is placed.
struct TQtGlyph {
  QRect Rect;
  int XOffset = 0, YOffset = 0, Advance = 0;
};

std::map<char16_t, TQtGlyph> ReadGlyphs(const std::string& Path) {
  std::map<char16_t, TQtGlyph> Glyphs;
  std::ifstream In(Path);
  for (std::string Line; std::getline(In, Line);) {
    std::istringstream Words(Line);
    std::string Word;
    unsigned Codepoint = 0;
    int X = 0, Y = 0, W = 0, H = 0;
    TQtGlyph Glyph;
    if (Words >> Word && Word == "glyph" &&
        Words >> Codepoint >> X >> Y >> W >> H >> Glyph.XOffset >> Glyph.YOffset >> Glyph.Advance) {
      Glyph.Rect = QRect(X, Y, W, H);
      Glyphs[static_cast<char16_t>(Codepoint)] = Glyph;
    }
  }
  return Glyphs;
}

struct TQtScene {
  QImage Frame{640, 640, QImage::Format_ARGB32_Premultiplied};
  QImage Field, Forest, Lake, Tank, Bang, Atlas;
  std::array<QImage, 2> TintedTank, DamagedTank;  // marking frames in each team's colours
  std::map<char16_t, TQtGlyph> Glyphs;
  std::vector<TUnit> UnitList = Units();
  std::vector<TFlash> FlashList = Flashes();

  static QImage Tinted(const std::string& Path, uint32_t Argb) {
    QImage Image = QImage(QString::fromStdString(Path)).convertToFormat(QImage::Format_ARGB32);
    const QColor Color = QColor::fromRgba(Argb);
    for (int Y = 0; Y < Image.height(); ++Y)
      for (int X = 0; X < Image.width(); ++X) {
        const QRgb P = Image.pixel(X, Y);
        Image.setPixel(X, Y,
                       qRgba(qRed(P) * Color.red() / 255, qGreen(P) * Color.green() / 255,
                             qBlue(P) * Color.blue() / 255, qAlpha(P) * Color.alpha() / 255));
      }
    return Image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  }

  void Load() {
    const TAssets& A = Assets();
    // The format QPainter draws fastest, converted once at load as Qt's documentation advises.
    auto Image = [](const std::string& Path) {
      return QImage(QString::fromStdString(Path))
          .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    };
    Field = Image(A.Field);
    Forest = Image(A.Forest);
    Lake = Image(A.Lake);
    Tank = Image(A.Tank);
    Bang = Image(A.Bang);
    // QPainter cannot multiply a picture by a colour while drawing: tinted copies are made here.
    for (size_t Team = 0; Team < 2; ++Team) {
      TintedTank[Team] = Tinted(A.Tank, Markings[Team]);
      DamagedTank[Team] = Tinted(A.Tank, DamagedMarkings[Team]);
    }
    // The same atlas as ours: white glyphs whose coverage is the picture's red channel.
    const QImage Source = QImage(QString::fromStdString(A.FontAtlas));
    Atlas = QImage(Source.size(), QImage::Format_ARGB32_Premultiplied);
    for (int Y = 0; Y < Source.height(); ++Y)
      for (int X = 0; X < Source.width(); ++X) {
        const int Coverage = qRed(Source.pixel(X, Y));
        Atlas.setPixel(X, Y, qRgba(Coverage, Coverage, Coverage, Coverage));
      }
    Glyphs = ReadGlyphs(A.FontMetrics);
  }

  void DrawNumber(QPainter& Painter, int Right, int Top, int Health) {
    const std::u16string Text = Number(Health);
    int Width = 0;
    for (char16_t C : Text)
      if (auto Found = Glyphs.find(C); Found != Glyphs.end()) Width += Found->second.Advance;
    int Pen = Right - Width;
    for (char16_t C : Text) {
      const auto Found = Glyphs.find(C);
      if (Found == Glyphs.end()) continue;
      const TQtGlyph& Glyph = Found->second;
      Painter.drawImage(QPoint(Pen + Glyph.XOffset, Top + Glyph.YOffset), Atlas, Glyph.Rect);
      Pen += Glyph.Advance;
    }
  }

  void Draw(int Step) {
    const TMoment Moment = MomentOf(UnitList, Step);
    Frame.fill(Qt::transparent);
    QPainter Painter(&Frame);
    for (int X = 0; X < 8; ++X)
      for (int Y = 0; Y < 8; ++Y) {
        // The field is opaque: copied, as ours copies it.
        Painter.setCompositionMode(QPainter::CompositionMode_Source);
        Painter.drawImage(QPoint(X * Cell, Y * Cell), Field);
        Painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        const TGround Ground = GroundOf(X, Y);
        if (Ground == TGround::Forest) Painter.drawImage(QPoint(X * Cell, Y * Cell), this->Forest);
        if (Ground == TGround::Lake) Painter.drawImage(QPoint(X * Cell, Y * Cell), this->Lake);
      }
    for (size_t I = 0; I < Moment.Units.size(); ++I) {
      const TUnit& Unit = Moment.Units[I];
      const size_t Team = static_cast<size_t>(Unit.Team);
      const QPoint At(static_cast<int>(std::floor(Unit.X)), static_cast<int>(std::floor(Unit.Y)));
      const QImage& Marking = I == 3 && Moment.Blinking ? DamagedTank[Team] : TintedTank[Team];
      Painter.drawImage(At, Tank, QRect(Unit.Facing * Cell, 0, Cell, Cell));
      Painter.drawImage(At, Marking, QRect(Unit.Facing * Cell, Cell, Cell, Cell));
      DrawNumber(Painter, At.x() + 70, At.y() + 60, Unit.Health);
    }
    for (const TFlash& Flash : FlashList)
      Painter.drawImage(QPoint(Flash.X, Flash.Y), Bang,
                        QRect((Flash.Frame + Moment.FlashFrame) % 6 * 24, 0, 24, 24));
    Painter.end();
  }
};

void BM_QPainterBusyFrame(benchmark::State& State) {
  TQtScene Scene;
  Scene.Load();
  int Step = 0;
  for (auto _ : State) {
    Scene.Draw(Step++);
    benchmark::ClobberMemory();
  }
  State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_QPainterBusyFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // Text needs a QGuiApplication; the offscreen platform needs no display.
  if (!getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  int QtArgc = 1;
  QGuiApplication Application(QtArgc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
