// arena-replay: shows a replay file in the battle view, or renders it offscreen into an animated
// GIF or WebP or a PNG. Run with --help for the command line and the exit statuses.
#include <QApplication>
#include <iostream>

#include "display/uGraphics.h"
#include "host/uVersion.h"
#include "replay/frmReplay.h"
#include "replay/uProgressBar.h"
#include "replay/uReplayExport.h"
#include "replay/uReplayOptions.h"

namespace {

constexpr int ExitDone = 0;
constexpr int ExitBadFile = 1;
constexpr int ExitUsage = 2;
constexpr int ExitExportFailed = 3;

int Export(const TReplayOptions& Options, const TReplay& Replay) {
  TGameGraphics::Initialize(0, 640, 640, nullptr);
  int Status = ExitDone;
  try {
    if (Options.Still) {
      ExportStill(Replay, *Options.Still, *Options.Export);
    } else {
      TProgressBar Bar(Options.Export->filename().string());
      const TExportOptions Export{*Options.Export, Options.Speed,
                                  Options.Fps,     Options.From,
                                  Options.To,      [&Bar](double Done) { Bar.Show(Done); }};
      ExportAnimation(Replay, Export);
    }
  } catch (const EExportError& Error) {
    std::cerr << "arena-replay: " << Error.what() << '\n';
    Status = ExitExportFailed;
  }
  TGameGraphics::Finalize();
  return Status;
}

int View(int argc, char** argv, const TReplayOptions& Options, const TReplay& Replay) {
  QApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
  QApplication Application(argc, argv);
  QApplication::setApplicationName("arena-replay");
  int Status;
  {
    TReplayForm Form(Replay, QString::fromStdString(Options.File.filename().string()));
    Form.show();
    Status = Application.exec();
  }
  TGameGraphics::Finalize();
  return Status;
}

}  // namespace

int main(int argc, char** argv) {
  TReplayOptions Options;
  try {
    Options = ParseReplayOptions(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const EReplayUsage& Error) {
    std::cerr << "arena-replay: " << Error.what() << "\nTry 'arena-replay --help'.\n";
    return ExitUsage;
  }
  if (Options.Help) {
    std::cout << ReplayUsage;
    return ExitDone;
  }
  if (Options.Version) {
    std::cout << VersionLine("arena-replay") << '\n';
    return ExitDone;
  }
  TReplay Replay;
  try {
    Replay = ReadReplayFile(Options.File);
  } catch (const EReplayError& Error) {
    std::cerr << "arena-replay: " << Error.what() << '\n';
    return ExitBadFile;
  }
  for (const std::string& Warning : Replay.Warnings)
    std::cerr << "arena-replay: warning: " << Warning << '\n';
  return Options.Export ? Export(Options, Replay) : View(argc, argv, Options, Replay);
}
