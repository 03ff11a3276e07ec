// The arena window program.
#include <QApplication>

#include "host/frmMain.h"
#include "host/frmSettings.h"
#include "host/uArenaCommandLine.h"
#include "base/uGuardedMain.h"

static int Main(int argc, char** argv) {
  if (const std::optional<int> Status = HandleArenaCommandLine(argc, argv)) return *Status;
  // The battle view must be the only native child: native siblings would break its window.
  QApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
  QApplication Application(argc, argv);
  Application.setApplicationName("arena");
  Form1 = new TForm1;
  FormSettings = new TFormSettings(Form1);
  Form1->show();
  const int ExitCode = Application.exec();
  EndProgram();
  delete Form1;
  return ExitCode;
}

int main(int argc, char** argv) {
  return GuardedMain("arena", 1, [&] { return Main(argc, argv); });
}
