// The main window: the battle view, the start button that plays the match, and the button that
// opens the army sizes. Creating it builds the field, the rules engine, the replayer of the rules'
// log and the render host.
#pragma once

#include <QPushButton>
#include <QWidget>

#include "match/uLoader.h"

class TGraphicManager;
class TWarField;
class TUnitManager;

class TForm1 : public QWidget {
  Q_OBJECT

 public:
  TForm1();

  QWidget* Panel1;
  QPushButton* Button8;
  QPushButton* btnShowSettings;

 private:
  void FormCreate();
  // The match: plays it from the army sizes to the round count in the caption.
  void Button8Click();
  // Ends the program if the match asked for it, now that the start button's handler is done.
  void HonourEndRequest();
  void btnShowSettingsClick();

  // The deferred end request of the version message.
  bool FEndRequested = false;
};

extern TForm1* Form1;
extern TWarField* WarField;
extern TUnitManager* UnitManager;
// The live view's replayer, playing the unit manager's log; like the field and the unit manager
// it lives until the process ends.
extern TGraphicManager* GraphicManager;

// What the program does once its event loop has ended: the plug-in table is emptied (the
// libraries stay loaded) and the render host shuts down.
void EndProgram();
