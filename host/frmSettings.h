// The settings window: the size of each army, read once by the start button.
#pragma once

#include <QComboBox>
#include <QWidget>

class TFormSettings : public QWidget {
  Q_OBJECT

 public:
  explicit TFormSettings(QWidget* Owner);

  QComboBox* cbSoldiers1;
  QComboBox* cbTanks1;
  QComboBox* cbArtillery1;
  QComboBox* cbSoldiers2;
  QComboBox* cbTanks2;
  QComboBox* cbArtillery2;

 protected:
  // Esc closes the window whichever control has the focus: the window sees every key first.
  bool eventFilter(QObject* Watched, QEvent* Event) override;
  void showEvent(QShowEvent* Event) override;

 private:
  void FormCreate();
};

extern TFormSettings* FormSettings;
