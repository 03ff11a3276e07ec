// The replay viewer's window: the battle view of 640 by 640 pixels drawn by the engine with the
// marks of the players' notes, the notes of the round beside it, the controls below it, and a
// line that says where the replay stands (wrapped, so that the result is never cut).
#pragma once

#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QWidget>
#include <memory>

#include "replay/uReplayPlayer.h"

class TReplayForm : public QWidget {
  Q_OBJECT

 public:
  // Replay must outlive the window. The engine is opened on the view once the window exists.
  explicit TReplayForm(const TReplay& Replay, const QString& Title);

  QWidget* View;
  QListWidget* NotesList;  // the players' notes of the round shown, as plain text
  QPushButton* StartButton;
  QPushButton* BackButton;
  QPushButton* PlayButton;
  QPushButton* RecordButton;
  QPushButton* TurnButton;
  QPushButton* EndButton;
  QSlider* RoundSlider;
  QDoubleSpinBox* SpeedBox;
  QLabel* StatusLabel;

  TReplayPlayer& Player() { return *FPlayer; }

  // Shows Replay instead, from its start, playing; Replay must outlive the window or the next
  // Show.
  void Show(const TReplay& Replay);
  // A button of the caller's at the end of the controls; the keys stay the window's.
  QPushButton* AddButton(const QString& Caption, const QString& Tip);

 protected:
  // Space, Right, Shift+Right, Shift+Left, Home, End, + and -: the window has the keys, as its
  // buttons and slider never take the focus.
  void keyPressEvent(QKeyEvent* Event) override;

 private:
  // One frame of the view on the window's own thread, then the controls follow the replay.
  void Tick();
  void ShowState();
  void ShowNotes();

  std::unique_ptr<TReplayPlayer> FPlayer;
  QHBoxLayout* FControls;
  QTimer FFrameClock;
  QElapsedTimer FSinceLastFrame;
  int32_t FNotesRound = -1;  // the round whose notes the list shows
};
