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
#include <functional>
#include <iostream>
#include <memory>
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
    WriteWhole(*Options.Export, ReplayPage(Text.str(), Options.Caption));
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
                                  Options.To,      [&Bar](double Done) { Bar.Show(Done); },
                                  Options.Caption};
      ExportAnimation(Replay, Export);
    }
  } catch (const EExportError& Error) {
    std::cerr << "arena-replay: " << Error.what() << '\n';
    Status = ExitExportFailed;
  }
  TGameGraphics::Finalize();
  return Status;
}

// Runs Show in a Qt application of this program's when a display can be reached, and releases
// the graphics after it; Otherwise says what works without a display.
int WithViewer(int argc, char** argv, const char* Otherwise,
               const std::function<int(QApplication&)>& Show) {
  if (!DisplayReachable()) {
    std::cerr << "arena-replay: the viewer needs an X display, and none can be reached; "
              << Otherwise << '\n';
    return ExitNoDisplay;
  }
  QApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
  QApplication Application(argc, argv);
  QApplication::setApplicationName("arena-replay");
  const int Status = Show(Application);
  TGameGraphics::Finalize();
  return Status;
}

int View(int argc, char** argv, const TReplayOptions& Options, const TReplay& Replay) {
  return WithViewer(argc, argv, "--export works without one", [&](QApplication& Application) {
    TReplayForm Form(Replay, QString::fromStdString(Options.File.filename().string()));
    Form.show();
    return Application.exec();
  });
}

// The buttons of --play: Again plays the match anew, from the players' files as they are then;
// Save keeps its replay file. Neither while a match is played.
void AddRunnerButtons(TReplayForm& Form, TPlayRunner& Runner) {
  QPushButton* Again = Form.AddButton("Again", "Play the match anew");
  QPushButton* Save = Form.AddButton("Save", "Save the replay file");
  const auto Follow = [&Runner, Again, Save] {
    Again->setEnabled(!Runner.Running());
    Save->setEnabled(!Runner.Running() && Runner.Played());
  };
  QObject::connect(Again, &QPushButton::clicked, &Form, [&Form, &Runner, Follow] {
    if (!Runner.Start())
      QMessageBox::warning(&Form, "arena-replay", QString::fromStdString(Runner.Problem()));
    Follow();
  });
  QObject::connect(Save, &QPushButton::clicked, &Form, [&Form, &Runner] {
    const QString File =
        QFileDialog::getSaveFileName(&Form, "Save the replay", "match.jsonl", "Replays (*.jsonl)");
    if (!File.isEmpty() && !Runner.SaveAs(File.toStdString()))
      QMessageBox::warning(&Form, "arena-replay", QString::fromStdString(Runner.Problem()));
  });
  Runner.Ended = [&Form, &Runner, Follow] {
    Form.Ended();
    Follow();
    if (Runner.Played())
      std::cout << Runner.Report() << std::flush;
    else
      QMessageBox::warning(&Form, "arena-replay", QString::fromStdString(Runner.Problem()));
  };
  Follow();
}

// --play: the match is played by arena-run beside this program and shown as it comes, from the
// end of the placement on.
int PlayLive(QApplication& Application, const TReplayOptions& Options) {
  QTemporaryDir Scratch;
  const std::filesystem::path Log =
      Options.Log ? *Options.Log
                  : std::filesystem::path(Scratch.filePath("match.jsonl").toStdString());
  TPlayRunner Runner(ExecutableFolder() / "arena-run", Options.Players, Options.RunOptions, Log);
  std::unique_ptr<TReplayForm> Form;
  int Status = ExitDone;
  // Until the first match is placed there is no window: a match that cannot be played ends here.
  Runner.Ended = [&] {
    std::cerr << "arena-replay: " << Runner.Problem() << '\n';
    Status = Runner.Status() == ExitUsage ? ExitUsage : ExitBadFile;
    Application.exit(Status);
  };
  Runner.Placed = [&] {
    if (Form) {
      Form->Show(*Runner.Replay());
    } else {
      Form = std::make_unique<TReplayForm>(*Runner.Replay(), "arena-replay --play");
      AddRunnerButtons(*Form, Runner);
      Form->Player().SetPlaying(true);
      Form->show();
    }
    Form->Grew();
  };
  Runner.Grew = [&] { Form->Grew(); };
  if (!Runner.Start()) {
    std::cerr << "arena-replay: " << Runner.Problem() << '\n';
    return ExitBadFile;
  }
  const int Exited = Application.exec();
  if (Form) Status = Exited;
  Form.reset();
  return Status;
}

int PlayAndView(int argc, char** argv, const TReplayOptions& Options) {
  return WithViewer(argc, argv, "arena-run plays a match without one",
                    [&](QApplication& Application) { return PlayLive(Application, Options); });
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
