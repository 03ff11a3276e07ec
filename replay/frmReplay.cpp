/*
 * Shows a replay in a window, with the drawn field, the notes of the current round and controls
 * that act on one TReplayPlayer. Buttons, keys and the slider change only the player, and
 * ShowState copies its state back into the widgets, so the player stays the one source of what is
 * shown. A timer drives Tick, which draws a frame for the time passed and then calls ShowState.
 * Show puts another replay into the same window and keeps the chosen speed.
 */
#include "replay/frmReplay.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "display/uGraphics.h"
#include "display/uRenderPanel.h"

namespace {

QPushButton* MakeButton(const QString& Caption, const QString& Tip) {
  auto* Button = new QPushButton(Caption);
  Button->setToolTip(Tip);
  // The keys belong to the window: a button with the focus would take Space for itself.
  Button->setFocusPolicy(Qt::NoFocus);
  return Button;
}

}  // namespace

TReplayForm::TReplayForm(const TReplay& Replay, const QString& Title)
    : FPlayer(std::make_unique<TReplayPlayer>(Replay)) {
  setObjectName("ReplayForm");
  setWindowTitle(Title);
  View = new TRenderPanel(this);
  View->setObjectName("View");
  View->setFixedSize(640, 640);
  StartButton = MakeButton("|<<", "To the start (Home)");
  BackButton = MakeButton("|<", "Back one turn (Shift+Left)");
  PlayButton = MakeButton("Play", "Play or pause (Space)");
  RecordButton = MakeButton(">", "One record (Right)");
  TurnButton = MakeButton(">|", "One turn (Shift+Right)");
  EndButton = MakeButton(">>|", "To the end (End)");
  RoundSlider = new QSlider(Qt::Horizontal);
  RoundSlider->setObjectName("RoundSlider");
  RoundSlider->setRange(0, FPlayer->Rounds());
  RoundSlider->setFocusPolicy(Qt::NoFocus);
  RoundSlider->setToolTip("Round (0: the placement)");
  SpeedBox = new QDoubleSpinBox;
  SpeedBox->setObjectName("SpeedBox");
  SpeedBox->setRange(TReplayPlayer::MinSpeed, TReplayPlayer::MaxSpeed);
  SpeedBox->setDecimals(2);
  SpeedBox->setSuffix("x");
  SpeedBox->setValue(FPlayer->Speed());
  // The box needs the keyboard for typing, but takes it only on a click, so until then the keys
  // reach the window.
  SpeedBox->setFocusPolicy(Qt::ClickFocus);
  SpeedBox->setToolTip("Speed (+ and -)");
  StatusLabel = new QLabel;
  StatusLabel->setObjectName("StatusLabel");
  // Names come from files and the text of notes from players: never read as markup.
  StatusLabel->setTextFormat(Qt::PlainText);
  StatusLabel->setWordWrap(true);
  NotesList = new QListWidget;
  NotesList->setObjectName("NotesList");
  NotesList->setFixedSize(300, 640);
  NotesList->setWordWrap(true);
  NotesList->setFocusPolicy(Qt::NoFocus);

  // Kept in FControls so that AddButton can append to the same row later.
  auto* Controls = FControls = new QHBoxLayout;
  for (QPushButton* Control :
       {StartButton, BackButton, PlayButton, RecordButton, TurnButton, EndButton})
    Controls->addWidget(Control);
  Controls->addWidget(RoundSlider, 1);
  Controls->addWidget(SpeedBox);
  auto* Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 4);
  auto* Stage = new QHBoxLayout;
  Stage->addWidget(View);
  Stage->addWidget(NotesList);
  Layout->addLayout(Stage);
  Layout->addLayout(Controls);
  Layout->addWidget(StatusLabel);

  connect(PlayButton, &QPushButton::clicked, this, [this] {
    FPlayer->SetPlaying(!FPlayer->Playing());
    ShowState();
  });
  connect(StartButton, &QPushButton::clicked, this, [this] {
    FPlayer->SeekRecord(0);
    ShowState();
  });
  connect(EndButton, &QPushButton::clicked, this, [this] {
    FPlayer->SeekAfterRound(FPlayer->Rounds());
    ShowState();
  });
  // These three do not call ShowState themselves; the next Tick brings the widgets up to date.
  connect(BackButton, &QPushButton::clicked, this, [this] { FPlayer->BackTurn(); });
  connect(RecordButton, &QPushButton::clicked, this, [this] { FPlayer->StepRecord(); });
  connect(TurnButton, &QPushButton::clicked, this, [this] { FPlayer->StepTurn(); });
  connect(RoundSlider, &QSlider::valueChanged, this, [this](int Round) {
    FPlayer->SeekRound(Round);
    ShowState();
  });
  connect(SpeedBox, &QDoubleSpinBox::valueChanged, this,
          [this](double Speed) { FPlayer->SetSpeed(Speed); });
  setFocusPolicy(Qt::StrongFocus);

  // The engine draws straight into the native window of View, so this must come before the clock
  // starts and Tick begins to draw.
  TGameGraphics::Initialize(static_cast<uintptr_t>(View->winId()), 640, 640, nullptr);
  connect(&FFrameClock, &QTimer::timeout, this, [this] { Tick(); });
  // 16 ms is about 62 frames a second. The real time between frames is measured by
  // FSinceLastFrame, so a late tick does not slow the replay.
  FFrameClock.start(16);
  FSinceLastFrame.start();
  ShowState();
}

void TReplayForm::Show(const TReplay& Replay) {
  FPlayer = std::make_unique<TReplayPlayer>(Replay);
  // The new player starts with a speed of its own, which ShowState would otherwise write over the
  // user's choice in the box.
  FPlayer->SetSpeed(SpeedBox->value());
  // No round is -1, so ShowState refills the notes even if the new replay stands at the same round
  // as the old one.
  FNotesRound = -1;
  {
    // A shorter range can move the slider: at round 40, a replay of 10 rounds clamps it to 10.
    // Unblocked, that change would make the new player seek to round 10.
    const QSignalBlocker Quiet(RoundSlider);
    RoundSlider->setRange(0, FPlayer->Rounds());
  }
  FPlayer->SetPlaying(true);
  ShowState();
}

QPushButton* TReplayForm::AddButton(const QString& Caption, const QString& Tip) {
  QPushButton* Button = MakeButton(Caption, Tip);
  FControls->addWidget(Button);
  return Button;
}

void TReplayForm::keyPressEvent(QKeyEvent* Event) {
  const bool Shift = Event->modifiers() & Qt::ShiftModifier;
  switch (Event->key()) {
    case Qt::Key_Space:
      FPlayer->SetPlaying(!FPlayer->Playing());
      break;
    case Qt::Key_Right:
      Shift ? FPlayer->StepTurn() : FPlayer->StepRecord();
      break;
    case Qt::Key_Left:
      // There is no step back by one record, so Left without Shift goes on to QWidget like any
      // other unused key.
      if (!Shift) return QWidget::keyPressEvent(Event);
      FPlayer->BackTurn();
      break;
    case Qt::Key_Home:
      FPlayer->SeekRecord(0);
      break;
    case Qt::Key_End:
      FPlayer->SeekAfterRound(FPlayer->Rounds());
      break;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
      FPlayer->Faster();
      break;
    case Qt::Key_Minus:
      FPlayer->Slower();
      break;
    default:
      return QWidget::keyPressEvent(Event);
  }
  ShowState();
}

void TReplayForm::Tick() {
  // The seconds since the frame before, as the engine's frame clock measures them.
  const double Seconds = double(FSinceLastFrame.restart()) / 1000.0;
  // Without a renderer the player gets no time and stands still, but the clock was already
  // restarted above, so the wait is not added to a later frame.
  if (EngineRenderer) {
    EngineRenderer->BeginRender();
    EngineRenderer->Clear(0);
    FPlayer->Frame(Seconds);
    EngineRenderer->EndRender();
  }
  ShowState();
}

void TReplayForm::ShowState() {
  PlayButton->setText(FPlayer->Playing() ? "Pause" : "Play");
  // Following the player must not look like a user's move: valueChanged would call SeekRound and
  // throw a running replay back within its round at every tick.
  const QSignalBlocker Quiet(RoundSlider);
  RoundSlider->setValue(FPlayer->Round());
  // Written only when it differs, since this runs at every tick and would otherwise keep resetting
  // the box while someone types in it.
  if (SpeedBox->value() != FPlayer->Speed()) {
    const QSignalBlocker QuietSpeed(SpeedBox);
    SpeedBox->setValue(FPlayer->Speed());
  }
  StatusLabel->setText(QString::fromStdString(FPlayer->StatusLine()));
  // Rebuilding the list only on a change of round keeps its scroll position between ticks.
  if (FPlayer->Round() != FNotesRound) ShowNotes();
}

void TReplayForm::ShowNotes() {
  FNotesRound = FPlayer->Round();
  NotesList->clear();
  // The text is copied into the items, so the list does not depend on the notes once Show has
  // replaced the player.
  for (const TReplayNote* Note : FPlayer->Notes())
    NotesList->addItem(QString::fromStdString("team " + std::to_string(Note->Note.Team) + ", " +
                                              Note->Note.Entry + ": " + Note->Note.Text));
}
