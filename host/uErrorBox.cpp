/*
 * Shows an error's text in a modal critical box over the active window, whether handed in as a
 * string or caught from a handler that threw.
 */
#include "host/uErrorBox.h"

#include <QApplication>
#include <QMessageBox>
#include <exception>

namespace {

void ShowError(const QString& Text) {
  QMessageBox::critical(QApplication::activeWindow(), QApplication::applicationName(), Text);
}

}  // namespace

void ShowErrorBox(const std::string& Text) {
  ShowError(QString::fromStdString(Text));
}

void RunReportingErrors(const std::function<void()>& Handler) {
  try {
    Handler();
  } catch (const std::exception& Error) {
    ShowError(QString::fromUtf8(Error.what()));
  } catch (...) {
    // Such an exception has no what() to show, so a fixed text stands in.
    ShowError(QStringLiteral("An unknown error ended the action."));
  }
}
