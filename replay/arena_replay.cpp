// arena-replay: shows a replay file in the battle view, or renders it offscreen into an animated
// GIF or WebP or a PNG, or makes it a web page. Run with --help for the command line and the exit
// statuses.
#include <xcb/xcb.h>

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include "base/uExecutablePath.h"
#include "base/uGuardedMain.h"
#include "base/uVersion.h"
#include "display/uGraphics.h"
#include "replay/frmReplay.h"
#include "replay/uPlayRunner.h"
#include "replay/uProgressBar.h"
#include "replay/uReplayExport.h"
#include "replay/uReplayOptions.h"
#include "replay/uReplayPage.h"

namespace {

constexpr int ExitDone = 0;
constexpr int ExitBadFile = 1;
constexpr int ExitUsage = 2;
constexpr int ExitExportFailed = 3;
constexpr int ExitNoDisplay = 4;

// Qt ends the program inside its start when the X server cannot be reached; asked first, the
// answer is a message instead. A platform chosen by QT_QPA_PLATFORM is left to Qt.
bool DisplayReachable() {
  if (std::getenv("QT_QPA_PLATFORM")) return true;
  xcb_connection_t* Connection = xcb_connect(nullptr, nullptr);
  const bool Reached = xcb_connection_has_error(Connection) == 0;
  xcb_disconnect(Connection);
  return Reached;
}

// The page needs no engine here: the page draws with its own.
int ExportPage(const TReplayOptions& Options) {
  try {
    std::ifstream Stream(Options.File, std::ios::binary);
    std::ostringstream Text;
    Text << Stream.rdbuf();
    WriteWhole(*Options.Export, ReplayPage(Text.str()));
  } catch (const EReplayPageError& Error) {
    std::cerr << "arena-replay: " << Error.what() << '\n';
    return ExitExportFailed;
  } catch (const EExportError& Error) {
    std::cerr << "arena-replay: " << Error.what() << '\n';
    return ExitExportFailed;
  }
  return ExitDone;
}

int Export(const TReplayOptions& Options, const TReplay& Replay) {
  if (IsPagePath(*Options.Export)) return ExportPage(Options);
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
  if (!DisplayReachable()) {
    std::cerr << "arena-replay: the viewer needs an X display, and none can be reached; "
                 "--export works without one\n";
    return ExitNoDisplay;
  }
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

// --play: the match is played by arena-run beside this program and shown at once; Again plays it
// anew, from the players' files as they are then, and Save keeps its replay file.
int PlayAndView(int argc, char** argv, const TReplayOptions& Options) {
  if (!DisplayReachable()) {
    std::cerr << "arena-replay: the viewer needs an X display, and none can be reached; "
                 "arena-run plays a match without one\n";
    return ExitNoDisplay;
  }
  QApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
  QApplication Application(argc, argv);
  QApplication::setApplicationName("arena-replay");
  QTemporaryDir Scratch;
  const std::filesystem::path Log =
      Options.Log ? *Options.Log
                  : std::filesystem::path(Scratch.filePath("match.jsonl").toStdString());
  TPlayRunner Runner(ExecutableFolder() / "arena-run", Options.Players, Options.RunOptions, Log);
  if (!Runner.Play()) {
    std::cerr << "arena-replay: " << Runner.Problem() << '\n';
    return Runner.Status() == ExitUsage ? ExitUsage : ExitBadFile;
  }
  std::cout << Runner.Report() << std::flush;
  int Status;
  {
    TReplayForm Form(Runner.Replay(), "arena-replay --play");
    Form.Player().SetPlaying(true);
    QPushButton* Again = Form.AddButton("Again", "Play the match anew");
    QPushButton* Save = Form.AddButton("Save", "Save the replay file");
    QObject::connect(Again, &QPushButton::clicked, &Form, [&] {
      if (Runner.Play()) {
        std::cout << Runner.Report() << std::flush;
        return Form.Show(Runner.Replay());
      }
      QMessageBox::warning(&Form, "arena-replay", QString::fromStdString(Runner.Problem()));
    });
    QObject::connect(Save, &QPushButton::clicked, &Form, [&] {
      const QString File = QFileDialog::getSaveFileName(&Form, "Save the replay", "match.jsonl",
                                                        "Replays (*.jsonl)");
      if (!File.isEmpty() && !Runner.SaveAs(File.toStdString()))
        QMessageBox::warning(&Form, "arena-replay", QString::fromStdString(Runner.Problem()));
    });
    Form.show();
    Status = Application.exec();
  }
  TGameGraphics::Finalize();
  return Status;
}

}  // namespace

static int Main(int argc, char** argv) {
  TReplayOptions Options;
  try {
    Options = ParseReplayOptions(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const EUsageError& Error) {
    std::cerr << "arena-replay: " << Error.what() << "\nTry 'arena-replay --help'.\n";
    return ExitUsage;
  }
  if (Options.Help) {
    std::cout << ReplayHelp();
    return ExitDone;
  }
  if (Options.Version) {
    std::cout << VersionLine("arena-replay") << '\n';
    return ExitDone;
  }
  if (Options.Play) return PlayAndView(argc, argv, Options);
  TReplay Replay;
  try {
    Replay = ReadReplayFile(Options.File);
  } catch (const EReplayError& Error) {
    std::cerr << "arena-replay: " << Error.what() << '\n';
    return ExitBadFile;
  }
  for (const std::string& Warning : Replay.Warnings)
    std::cerr << "arena-replay: warning: " << Warning << '\n';
  try {
    CheckRounds(Options, Replay.Turns.empty() ? 0 : Replay.Turns.back().Round);
  } catch (const EUsageError& Error) {
    std::cerr << "arena-replay: " << Error.what() << '\n';
    return ExitUsage;
  }
  return Options.Export ? Export(Options, Replay) : View(argc, argv, Options, Replay);
}

int main(int argc, char** argv) {
  return GuardedMain("arena-replay", ExitBadFile, [&] { return Main(argc, argv); });
}
