/*
 * Builds the window in which both army sizes are chosen: two groups, one a team, of three editable
 * boxes each. The constructor lays them out, keeps their pointers and puts an event filter on the
 * window and its children before setting the opening counts. The sizes live only in the boxes' own
 * texts, which the main window's start handler reads when a match begins.
 */
#include "host/frmSettings.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>

TFormSettings* FormSettings = nullptr;

namespace {

struct TCountBox {
  const char* Label;
  QRect LabelRect;
  QRect BoxRect;
  // An index into the list, and since the entries run from 0 it is also the count: 3 selects "3".
  int DesignedItem;
};

// A count box is an editable list of the suggestions 0 to 8; any text may be typed.
QComboBox* MakeCountBox(QWidget* Group, const TCountBox& Layout) {
  auto* Label = new QLabel(QString::fromUtf8(Layout.Label), Group);
  Label->setGeometry(Layout.LabelRect);
  // Sized to its text, so that a fallback font wider than Tahoma cuts no letter off.
  Label->adjustSize();
  auto* Box = new QComboBox(Group);
  Box->setEditable(true);
  Box->setInsertPolicy(QComboBox::NoInsert);
  for (int Count = 0; Count <= 8; ++Count)
    Box->addItem(QString::number(Count));
  Box->setCurrentIndex(Layout.DesignedItem);
  Box->setGeometry(Layout.BoxRect);
  return Box;
}

// Writes three pointers to Boxes, in the order soldiers, tanks, artillery that the constructor
// unpacks. BoxLeft moves the first box alone.
QGroupBox* MakeTeamGroup(QWidget* Window, const char* Caption, QRect Rect, int BoxLeft,
                         QComboBox** Boxes) {
  auto* Group = new QGroupBox(QString::fromUtf8(Caption), Window);
  Group->setGeometry(Rect);
  const TCountBox Layout[] = {
      {"Пехота", {24, 32, 34, 12}, {BoxLeft, 29, 109, 20}, 0},
      {"Танки", {24, 67, 29, 12}, {108, 65, 109, 20}, 3},
      {"Артиллерия", {24, 104, 58, 12}, {110, 102, 108, 20}, 2},
  };
  for (int I = 0; I < 3; ++I)
    Boxes[I] = MakeCountBox(Group, Layout[I]);
  return Group;
}

}  // namespace

TFormSettings::TFormSettings(QWidget* Owner) : QWidget(Owner, Qt::Window) {
  setObjectName("FormSettings");
  setWindowTitle(QString::fromUtf8("Настройки юнитов"));
  setFixedSize(475, 146);
  // A separate window does not take its parent's font by itself, so it is copied.
  setFont(Owner ? Owner->font() : font());
  QComboBox* Team1[3];
  QComboBox* Team2[3];
  MakeTeamGroup(this, "Команда 1", {6, 6, 229, 133}, 109, Team1);
  MakeTeamGroup(this, "Команда 2", {239, 6, 229, 133}, 108, Team2);
  cbSoldiers1 = Team1[0], cbTanks1 = Team1[1], cbArtillery1 = Team1[2];
  cbSoldiers2 = Team2[0], cbTanks2 = Team2[1], cbArtillery2 = Team2[2];
  const char* Names[] = {"cbSoldiers1", "cbTanks1", "cbArtillery1",
                         "cbSoldiers2", "cbTanks2", "cbArtillery2"};
  QComboBox* Boxes[] = {cbSoldiers1, cbTanks1, cbArtillery1, cbSoldiers2, cbTanks2, cbArtillery2};
  for (int I = 0; I < 6; ++I)
    Boxes[I]->setObjectName(Names[I]);
  installEventFilter(this);
  // Key events go to the focused control, so the children need the filter too; the search finds
  // only those that already exist, so it must follow the groups.
  for (QWidget* Child : findChildren<QWidget*>())
    Child->installEventFilter(this);
  FormCreate();
}

// A fresh program offers 4 soldiers, 1 tank and 2 artillery pieces a team.
void TFormSettings::FormCreate() {
  // Artillery is not set here: it keeps the 2 of its layout, while these texts replace the 0 and
  // 3.
  cbSoldiers1->setCurrentText("4");
  cbSoldiers2->setCurrentText("4");
  cbTanks1->setCurrentText("1");
  cbTanks2->setCurrentText("1");
}

bool TFormSettings::eventFilter(QObject* Watched, QEvent* Event) {
  if (Event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(Event)->key() == Qt::Key_Escape) {
    hide();
    return true;
  }
  return QWidget::eventFilter(Watched, Event);
}

void TFormSettings::showEvent(QShowEvent* Event) {
  if (QWidget* Owner = parentWidget()) {
    const QRect Frame = frameGeometry();
    // Recentred when shown: a 475 by 146 frame over an owner centred at (400, 300) goes to (163,
    // 227).
    move(Owner->frameGeometry().center() - QPoint(Frame.width() / 2, Frame.height() / 2));
  }
  QWidget::showEvent(Event);
}
