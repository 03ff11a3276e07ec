#include "host/frmMain.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <iostream>

#include <unistd.h>

#include "display/uGraphicManager.h"
#include "display/uGraphics.h"
#include "display/uRenderPanel.h"
#include "host/frmSettings.h"
#include "host/uErrorBox.h"
#include "maps/uStandardMap.h"
#include "match/uMatchDriver.h"
#include "match/uProcessPlayers.h"
#include "rules/uUnitManager.h"

TForm1* Form1 = nullptr;
TWarField* WarField = nullptr;
TUnitManager* UnitManager = nullptr;
TGraphicManager* GraphicManager = nullptr;

namespace {

QPushButton* MakeButton(QWidget* Owner, const char* Caption, QRect Rect, bool Bold) {
  auto* Button = new QPushButton(QString::fromUtf8(Caption), Owner);
  Button->setGeometry(Rect);
  if (Bold) {
    QFont Font = Button->font();
    Font.setBold(true);
    Button->setFont(Font);
  }
  return Button;
}

// The version message: a modal box with one OK button, then the request to end the program.
// The request only sets EndRequested: quitting at once would close every window, and a posted
// quit would run inside the next version message's own event loop.
TLoaderHooks WindowLoaderHooks(bool& EndRequested) {
  return {[](const std::string& Message) {
            QMessageBox Box(QMessageBox::NoIcon, QCoreApplication::applicationName(),
                            QString::fromStdString(Message), QMessageBox::Ok, Form1);
            Box.exec();
          },
          [&EndRequested] { EndRequested = true; }};
}

// The window's budgets, 10 s of processor time a call with a wall ceiling of 30 s: a slow player
// is not cut short, but a hung one no longer freezes the program for ever.
TProcessOptions WindowProcessOptions() {
  TProcessOptions Options;
  Options.Helper = DefaultHelper();
  Options.TurnBudget = std::chrono::seconds(10);
  Options.SetupBudget = std::chrono::seconds(10);
  Options.WallCeiling = std::chrono::seconds(30);
  return Options;
}

// Each player in a process of its own; without the helper program, in this process as before.
TMatchResult PlayWindowMatch(const TArmyCounts& Counts, const TLoaderHooks& LoaderHooks) {
  TMatchHooks Hooks;
  const TProcessOptions Options = WindowProcessOptions();
  if (access(Options.Helper.c_str(), X_OK) == 0)
    return PlaySeats(
        *UnitManager, Counts,
        [&] { return LoadProcessSeats(Options, PluginFolder(), {}, LoaderHooks); }, Hooks);
  std::cerr << "arena: the player program '" << Options.Helper.string()
            << "' cannot be run; the players play in this process\n";
  Hooks.LoadPlayers = [&LoaderHooks] { LoadDlls(LoaderHooks); };
  return PlayMatch(*UnitManager, Counts, DLLList, Hooks);
}

}  // namespace

TForm1::TForm1() {
  setObjectName("Form1");
  setWindowTitle("Form1");
  setFixedSize(724, 647);
  QFont Font("Tahoma");
  Font.setPixelSize(10);
  setFont(Font);
  QPalette Colors = palette();
  Colors.setColor(QPalette::Window, Colors.color(QPalette::Button));
  setPalette(Colors);
  setAutoFillBackground(true);

  Panel1 = new TRenderPanel(this);
  Panel1->setObjectName("Panel1");
  Panel1->setGeometry(0, 0, 640, 640);
  Button8 = MakeButton(this, "GO! GO! GO!", {646, 8, 75, 25}, true);
  Button8->setObjectName("Button8");
  btnShowSettings = MakeButton(this, "Настройки", {646, 39, 75, 25}, false);
  btnShowSettings->setObjectName("btnShowSettings");
  setTabOrder(Button8, btnShowSettings);
  connect(Button8, &QPushButton::clicked, this, [this] {
    RunReportingErrors([this] { Button8Click(); });
    HonourEndRequest();
  });
  connect(btnShowSettings, &QPushButton::clicked, this,
          [this] { RunReportingErrors([this] { btnShowSettingsClick(); }); });

  if (QScreen* Screen = QGuiApplication::primaryScreen())
    move(Screen->availableGeometry().center() - rect().center());
  FormCreate();
}

void TForm1::FormCreate() {
  WarField = new TWarField(8, 8);
  LayStandardMap(*WarField);
  UnitManager = new TUnitManager(WarField);
  GraphicManager = new TGraphicManager(WarField, &UnitManager->ActionsList());
  TGameGraphics::Initialize(static_cast<uintptr_t>(Panel1->winId()), Panel1->width(),
                            Panel1->height(), GraphicManager);
  TGameGraphics::StartTimer();
}

void TForm1::Button8Click() {
  Button8->setEnabled(false);
  const TArmyCounts Counts = {
      FormSettings->cbSoldiers1->currentText().toStdString(),
      FormSettings->cbTanks1->currentText().toStdString(),
      FormSettings->cbArtillery1->currentText().toStdString(),
      FormSettings->cbSoldiers2->currentText().toStdString(),
      FormSettings->cbTanks2->currentText().toStdString(),
      FormSettings->cbArtillery2->currentText().toStdString(),
  };
  const TMatchResult Result = PlayWindowMatch(Counts, WindowLoaderHooks(FEndRequested));
  if (!Result.Caption.empty()) setWindowTitle(QString::fromStdString(Result.Caption));
  if (Result.Fault) ShowErrorBox(DescribeFault(*Result.Fault));
}

void TForm1::HonourEndRequest() {
  // The handler has returned; the quit runs from the main event loop, with no box left to show.
  if (FEndRequested) QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
}

void TForm1::btnShowSettingsClick() {
  FormSettings->show();
  FormSettings->raise();
  FormSettings->activateWindow();
}

void EndProgram() {
  DLLList.clear();
  TGameGraphics::Finalize();
}
