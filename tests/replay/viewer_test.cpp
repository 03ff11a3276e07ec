// The viewer's window under a real X server: the engine draws the replay into the window's view,
// the keys and the slider drive it, and the screen shows the same board after a seek as after
// playing there.
#include <gtest/gtest.h>
#include <QApplication>
#include <QProcess>
#include <QTest>

#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>

#include "display/uGraphics.h"
#include "replay/frmReplay.h"
#include "replay/uPlayRunner.h"
#include "tests/engine/XcbScreen.h"
#include "tests/replay/uReplayTestKit.h"
#include "tests/support/uAmpleBudgets.h"
#include "tests/support/uProgramRun.h"

namespace {

class ViewerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    UseTheProgramsFolder();
    static int Argc = 1;
    static char Name[] = "viewer_tests";
    static char* Argv[] = {Name, nullptr};
    QApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    Application = new QApplication(Argc, Argv);
  }

  void SetUp() override {
    Form = std::make_unique<TReplayForm>(TacticianRusherReplay(), "viewer test");
    Form->move(0, 0);
    Form->show();
    ASSERT_TRUE(Exposed(Form.get()));
    ASSERT_TRUE(EngineRenderer) << "the engine opens on the view";
  }

  void TearDown() override {
    Form.reset();
    TGameGraphics::Finalize();
  }

  // Runs the window until Done holds, for at most Seconds: ample for a turn played at speed 1 on a
  // slow build and a busy machine.
  static bool Until(const std::function<bool()>& Done, int Seconds = 60) {
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(Seconds);
    while (!Done() && std::chrono::steady_clock::now() < Deadline)
      QTest::qWait(10);
    return Done();
  }

  // Whether Window is on screen, within a budget that a slow build and a busy X server keep to
  // (the toolkit's own default is five seconds).
  static bool Exposed(QWidget* Window) { return QTest::qWaitForWindowExposed(Window, 60000); }

  void Key(Qt::Key Which, Qt::KeyboardModifiers Modifiers = Qt::NoModifier) {
    QTest::keyClick(Form.get(), Which, Modifiers);
  }

  // What the screen shows of the view, once a few frames have been drawn as it stands.
  std::vector<uint32_t> Screen() {
    QTest::qWait(120);
    return XcbScreen.GrabWindowArea(xcb_window_t(Form->View->winId()), 640, 640);
  }

  TReplayPlayer& Player() { return Form->Player(); }

  static inline QApplication* Application = nullptr;
  engine_test::TXcbScreen XcbScreen;
  std::unique_ptr<TReplayForm> Form;
};

TEST_F(ViewerTest, TheBoardAfterASeekIsTheBoardAfterPlayingThere) {
  const int32_t Round = 4;
  Form->RoundSlider->setValue(Round);
  ASSERT_EQ(Player().Round(), Round);
  EXPECT_FALSE(Player().Playing()) << "a seek leaves the replay paused";
  EXPECT_TRUE(Form->StatusLabel->text().startsWith("Round 4 of "))
      << Form->StatusLabel->text().toStdString();
  const std::vector<uint32_t> Sought = Screen();

  Form->RoundSlider->setValue(0);
  Form->SpeedBox->setValue(16);
  const int32_t Start = Player().Position();
  while (Player().Round() < Round) {
    Key(Qt::Key_Right, Qt::ShiftModifier);
    ASSERT_TRUE(Until([&] { return !Player().Playing(); })) << "one turn is played, then a pause";
  }
  EXPECT_GT(Player().Position(), Start);
  EXPECT_EQ(Player().Round(), Round);
  const std::vector<uint32_t> Played = Screen();
  ASSERT_EQ(Played.size(), Sought.size());
  size_t Differing = 0;
  for (size_t I = 0; I < Played.size(); ++I)
    Differing += Played[I] != Sought[I];
  EXPECT_EQ(Differing, 0u) << "pixels of the view that differ";
  EXPECT_NE(Sought, (Form->RoundSlider->setValue(0), Screen()))
      << "the board of round 4 is not the start's";
}

TEST_F(ViewerTest, KeysPlayPauseStepAndChangeTheSpeed) {
  Key(Qt::Key_Space);
  EXPECT_TRUE(Player().Playing());
  Key(Qt::Key_Space);
  EXPECT_FALSE(Player().Playing());

  const double Speeds[][2] = {{1, 2}, {2, 4}, {16, 16}};
  for (const auto& [Before, After] : Speeds) {
    Form->SpeedBox->setValue(Before);
    Key(Qt::Key_Plus);
    EXPECT_EQ(Player().Speed(), After);
  }
  Key(Qt::Key_Minus);
  EXPECT_EQ(Player().Speed(), 8);
  Form->SpeedBox->setValue(0.25);
  Key(Qt::Key_Minus);
  EXPECT_EQ(Player().Speed(), 0.25) << "no slower than a quarter";

  Form->SpeedBox->setValue(16);
  Form->RoundSlider->setValue(2);
  const int32_t Start = Player().Position();
  Key(Qt::Key_Right);
  ASSERT_TRUE(Until([&] { return !Player().Playing(); }));
  EXPECT_EQ(Player().Position(), Start + 1) << "Right plays one record";
  Key(Qt::Key_Left, Qt::ShiftModifier);
  EXPECT_EQ(Player().Position(), Start) << "Shift+Left goes back to the start of the turn";
  const std::vector<TReplayTurn>& Turns = TacticianRusherReplay().Turns;
  const auto Shown = std::find_if(Turns.begin(), Turns.end(), [&](const TReplayTurn& Turn) {
    return Turn.Round == Player().Round() && Turn.Team == Player().TeamToMove();
  });
  ASSERT_NE(Shown, Turns.end());
  ASSERT_NE(Shown, Turns.begin());
  Key(Qt::Key_Left, Qt::ShiftModifier);
  const TReplayTurn& Before = *(Shown - 1);
  EXPECT_EQ(Player().Round(), Before.Round) << "and from there to the turn before";
  EXPECT_EQ(Player().TeamToMove(), Before.Team);
  EXPECT_EQ(Player().Position(), Before.FirstRecord);

  Form->RoundSlider->setValue(Player().Rounds());
  Key(Qt::Key_Space);
  ASSERT_TRUE(Until([&] { return Player().AtEnd(); }));
  EXPECT_TRUE(Form->StatusLabel->text().contains("tactician (team 1) wins after"))
      << Form->StatusLabel->text().toStdString();
}

// A match of two idle players runs to the round limit with nothing done after the placement:
// every turn begins at the same record, and only the turn tells them apart.
const TReplay& IdleReplay() {
  static const TReplay Replay = [] {
    const auto File = std::filesystem::temp_directory_path() /
                      ("arena-idle-" + std::to_string(getpid()) + ".jsonl");
    std::vector<std::string> Command = {ARENA_RUN, "--team1", "1,0,0",      "--team2",
                                        "1,0,0",   "--log",   File.string()};
    Command.insert(Command.end(), AmpleBudgets.begin(), AmpleBudgets.end());
    Command.insert(Command.end(), {ARENA_PLAYERS_DIR "/idle.dll", ARENA_PLAYERS_DIR "/idle.dll"});
    const TProgramRun Run = RunProgram(Command);
    EXPECT_EQ(Run.Status, 0) << Run.Err;
    TReplay Read = ReadReplayFile(File);
    std::filesystem::remove(File);
    return Read;
  }();
  return Replay;
}

// The turn keys count turns, those in which nothing happened too: from round 1000 back one turn
// is round 1000's first turn, and Shift+Right pressed twelve times goes twelve turns on, however
// quickly it is pressed.
TEST_F(ViewerTest, TurnKeysStepByTurnsEmptyOnesIncluded) {
  struct TRow {
    const char* Name;
    bool Idle;        // the idle match, else tactician against rusher
    bool FromTheEnd;  // else from the start
    std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> Keys;
    int32_t Round, Team;
  };
  const TRow Rows[] = {
      {"back from round 1000", true, true, {{Qt::Key_Left, Qt::ShiftModifier}}, 1000, 1},
      {"twelve turns of nothing", true, false,
       std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>>(12,
                                                              {Qt::Key_Right, Qt::ShiftModifier}),
       6, 2},
      {"twelve turns in a row", false, false,
       std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>>(12,
                                                              {Qt::Key_Right, Qt::ShiftModifier}),
       6, 2},
  };
  for (const TRow& Row : Rows) {
    SCOPED_TRACE(Row.Name);
    Form.reset();
    TGameGraphics::Finalize();
    Form =
        std::make_unique<TReplayForm>(Row.Idle ? IdleReplay() : TacticianRusherReplay(), "turns");
    Form->show();
    ASSERT_TRUE(Exposed(Form.get()));
    if (Row.FromTheEnd) {
      Player().SeekRecord(1 << 30);
      EXPECT_EQ(Player().Round(), 1000);
    }
    for (const auto& [Which, Modifiers] : Row.Keys)
      Key(Which, Modifiers);
    ASSERT_TRUE(Until([&] { return !Player().Playing(); }));
    EXPECT_EQ(Player().Round(), Row.Round);
    EXPECT_EQ(Player().TeamToMove(), Row.Team);
  }
}

// The line under the view wraps, so the result at the end of it is on screen whole.
TEST_F(ViewerTest, TheStatusLineShowsTheWholeResult) {
  Player().SeekRecord(1 << 30);
  QTest::qWait(50);
  const QString Text = Form->StatusLabel->text();
  ASSERT_TRUE(Text.contains("wins after")) << Text.toStdString();
  const QRect Needed = Form->StatusLabel->fontMetrics().boundingRect(
      QRect(0, 0, Form->StatusLabel->width(), 1000), Qt::TextWordWrap, Text);
  EXPECT_LE(Needed.height(), Form->StatusLabel->height()) << Text.toStdString();
  EXPECT_LE(Needed.width(), Form->StatusLabel->width());
}

std::string Contents(const std::filesystem::path& File) {
  std::ifstream Stream(File, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(Stream), {});
}

// What arena-run writes as the match goes, for the runner, is the replay file it puts in place
// at the end, line for line.
TEST(ArenaRunLive, TheLinesAsTheyComeAreTheReplayFile) {
  const auto Folder =
      std::filesystem::temp_directory_path() / ("arena-live-" + std::to_string(getpid()));
  std::filesystem::create_directories(Folder);
  const TProgramRun Run =
      RunProgram({ARENA_RUN, "--live", (Folder / "live.jsonl").string(), "--log",
                  (Folder / "log.jsonl").string(), "--map", "fords",
                  ARENA_PLAYERS_DIR "/tactician.dll", ARENA_PLAYERS_DIR "/rusher.dll"});
  ASSERT_EQ(Run.Status, 0) << Run.Err;
  const std::string Live = Contents(Folder / "live.jsonl");
  EXPECT_GT(std::count(Live.begin(), Live.end(), '\n'), 100);
  EXPECT_EQ(Live, Contents(Folder / "log.jsonl"));
  std::filesystem::remove_all(Folder);
}

// arena-replay --play's runner: two libraries on a bundled map named by its name, played by the
// real arena-run with --in-process, shown as the match comes: the match waits at the gated
// player's first turn until the test opens the gate, and the window shows the players' names,
// the round and that the match goes on meanwhile, then the result; played again from the start,
// and its replay file saved.
TEST_F(ViewerTest, TheRunnerShowsTheMatchAsItComesAndPlaysItAgain) {
  const auto Folder =
      std::filesystem::temp_directory_path() / ("arena-runner-" + std::to_string(getpid()));
  std::filesystem::create_directories(Folder);
  const std::filesystem::path Gate = Folder / "gate";
  setenv("ARENA_GATE", Gate.c_str(), 1);
  Form.reset();
  TGameGraphics::Finalize();
  TPlayRunner Runner(ARENA_RUN, {ARENA_GATED_PLAYER, ARENA_PLAYERS_DIR "/rusher.dll"},
                     {"--map", "fords", "--team1", "3,1,1", "--team2", "3,1,1", "--in-process"},
                     Folder / "match.jsonl");
  int32_t Ends = 0;
  Runner.Placed = [&] {
    if (Form) {
      Form->Show(*Runner.Replay());
    } else {
      Form = std::make_unique<TReplayForm>(*Runner.Replay(), "runner");
      Form->show();
      Form->Player().SetPlaying(true);
    }
    Form->SpeedBox->setValue(16);
    Form->Grew();
  };
  Runner.Grew = [&] { Form->Grew(); };
  Runner.Ended = [&] {
    if (Form) Form->Ended();
    ++Ends;
  };
  ASSERT_TRUE(Runner.Start()) << Runner.Problem();
  const auto Status = [&] { return Form ? Form->StatusLabel->text().toStdString() : ""; };
  ASSERT_TRUE(Until([&] { return Status().ends_with("; the match goes on"); }, 60)) << Status();
  ASSERT_TRUE(Exposed(Form.get()));
  EXPECT_TRUE(Runner.Running()) << "shown while the match waits at the gate";
  EXPECT_NE(Status().find("Round 1 of 1 so far, gated (team 1) to move; gated (team 1) against "
                          "rusher (team 2)"),
            std::string::npos)
      << Status();
  EXPECT_EQ(Runner.Replay()->Header.at("map"), "fords");

  std::ofstream{Gate}.put('\n');
  ASSERT_TRUE(Until([&] { return Ends == 1; }, 120)) << Status();
  ASSERT_TRUE(Runner.Played()) << Runner.Problem();
  const nlohmann::json Report = nlohmann::json::parse(Runner.Report());
  EXPECT_EQ(Report.at("map"), "fords");
  Key(Qt::Key_End);
  EXPECT_TRUE(Status().ends_with("; " + ResultText(*Runner.Replay()))) << Status();
  EXPECT_NE(Status().find(" after " + std::to_string(int(Report.at("rounds"))) + " rounds"),
            std::string::npos)
      << Status();

  const std::string First = Runner.Report();
  const size_t Records = Runner.Replay()->Records.size();
  ASSERT_TRUE(Runner.Start()) << Runner.Problem();
  ASSERT_TRUE(Until([&] { return Ends == 2; }, 120)) << Status();
  EXPECT_EQ(Runner.Report(), First) << "the rules have no chance in them";
  EXPECT_EQ(Runner.Replay()->Records.size(), Records);
  ASSERT_TRUE(Runner.SaveAs(Folder / "kept.jsonl")) << Runner.Problem();
  EXPECT_EQ(ReadReplayFile(Folder / "kept.jsonl").Records.size(), Records);
  unsetenv("ARENA_GATE");
  std::filesystem::remove_all(Folder);
}

// The top-level window titled Title on the screen; 0 when there is none.
xcb_window_t WindowTitled(xcb_connection_t* Connection, const std::string& Title) {
  const xcb_window_t Root = xcb_setup_roots_iterator(xcb_get_setup(Connection)).data->root;
  xcb_query_tree_reply_t* Tree =
      xcb_query_tree_reply(Connection, xcb_query_tree(Connection, Root), nullptr);
  if (!Tree) return 0;
  xcb_window_t Found = 0;
  const xcb_window_t* Children = xcb_query_tree_children(Tree);
  for (int I = 0; I < xcb_query_tree_children_length(Tree) && !Found; ++I) {
    xcb_get_property_reply_t* Name =
        xcb_get_property_reply(Connection,
                               xcb_get_property(Connection, 0, Children[I], XCB_ATOM_WM_NAME,
                                                XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
                               nullptr);
    if (!Name) continue;
    const std::string Text(static_cast<const char*>(xcb_get_property_value(Name)),
                           size_t(xcb_get_property_value_length(Name)));
    if (Text == Title) Found = Children[I];
    free(Name);
  }
  free(Tree);
  return Found;
}

xcb_atom_t Atom(xcb_connection_t* Connection, const std::string& Name) {
  xcb_intern_atom_reply_t* Reply = xcb_intern_atom_reply(
      Connection, xcb_intern_atom(Connection, 0, uint16_t(Name.size()), Name.c_str()), nullptr);
  const xcb_atom_t Found = Reply ? Reply->atom : xcb_atom_t(XCB_ATOM_NONE);
  free(Reply);
  return Found;
}

// Asks Window to close, as a window manager's close button does.
void CloseWindow(xcb_connection_t* Connection, xcb_window_t Window) {
  xcb_client_message_event_t Message{};
  Message.response_type = XCB_CLIENT_MESSAGE;
  Message.format = 32;
  Message.window = Window;
  Message.type = Atom(Connection, "WM_PROTOCOLS");
  Message.data.data32[0] = Atom(Connection, "WM_DELETE_WINDOW");
  Message.data.data32[1] = XCB_CURRENT_TIME;
  xcb_send_event(Connection, 0, Window, XCB_EVENT_MASK_NO_EVENT,
                 reinterpret_cast<const char*>(&Message));
  xcb_flush(Connection);
}

// arena-replay --play itself, as an author runs it: two libraries on a bundled map named by its
// name, each in its sandboxed process; the runner's window opens on the match, and arena-run's
// report, naming the map and the players, comes out once the match is over; closing the window
// ends the program.
TEST_F(ViewerTest, ThePlayCommandOpensTheRunnerOnTheMatchAndPrintsItsReport) {
  QProcess Program;
  Program.start(ARENA_REPLAY, {"--play", "--map", "fords", ARENA_PLAYERS_DIR "/tactician.dll",
                               ARENA_PLAYERS_DIR "/rusher.dll"});
  ASSERT_TRUE(Program.waitForStarted());
  std::string Out;
  const bool Reported = Until(
      [&] {
        Out += Program.readAllStandardOutput().toStdString();
        return Out.find('\n') != std::string::npos;
      },
      120);
  xcb_window_t Window = 0;
  EXPECT_TRUE(Until(
      [&] { return (Window = WindowTitled(XcbScreen.Connection(), "arena-replay --play")) != 0; },
      60))
      << "the runner's window is on the screen";
  if (Window) CloseWindow(XcbScreen.Connection(), Window);
  if (!Program.waitForFinished(60000)) {
    ADD_FAILURE() << "closing the window ends the program";
    Program.kill();
    Program.waitForFinished();
  }
  EXPECT_EQ(Program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(Program.exitCode(), 0);
  ASSERT_TRUE(Reported) << Out << Program.readAllStandardError().toStdString();
  const nlohmann::json Report = nlohmann::json::parse(Out.substr(0, Out.find('\n')));
  EXPECT_EQ(Report.at("map"), "fords");
  EXPECT_EQ(Report.at("players"), (nlohmann::json{{"1", "tactician.dll"}, {"2", "rusher.dll"}}));
  EXPECT_EQ(Report.at("sandbox"), "full");
}

// The replay's file with two notes of team 2 after the records of round 2's second turn, one of
// them a mark and one of them markup.
TReplay WithNotes() {
  std::ifstream File(TacticianRusherFile());
  std::string Text, Line;
  for (int32_t Turns = 0; std::getline(File, Line);) {
    if (Line.starts_with(R"({"type":"turn","round":3,)") && Turns++ == 0)
      Text += R"({"type":"note","team":2,"entry":"Proceed2","round":2,"text":"mark 3 4 aim"})"
              "\n"
              R"({"type":"note","team":2,"entry":"Proceed2","round":2,"text":"<b>plain</b>"})"
              "\n";
    Text += Line + "\n";
  }
  std::istringstream Stream(Text);
  return ReadReplay(Stream, "notes");
}

TEST_F(ViewerTest, TheRoundsNotesStandBesideTheBoardAndTheEndsAreOneClickAway) {
  static const TReplay Noted = WithNotes();
  Form = std::make_unique<TReplayForm>(Noted, "notes");
  Form->show();
  ASSERT_TRUE(Exposed(Form.get()));
  Form->RoundSlider->setValue(2);
  QTest::qWait(50);
  ASSERT_EQ(Form->NotesList->count(), 2) << "the notes of round 2";
  EXPECT_EQ(Form->NotesList->item(0)->text().toStdString(), "team 2, Proceed2: mark 3 4 aim");
  EXPECT_EQ(Form->NotesList->item(1)->text().toStdString(), "team 2, Proceed2: <b>plain</b>");
  Form->RoundSlider->setValue(3);
  QTest::qWait(50);
  EXPECT_EQ(Form->NotesList->count(), 0) << "round 3 has none";

  Form->EndButton->click();
  EXPECT_TRUE(Player().AtEnd());
  EXPECT_TRUE(Form->StatusLabel->text().endsWith(QString::fromStdString("; " + ResultText(Noted))))
      << "the status line ends with the whole result: " << Form->StatusLabel->text().toStdString();
  EXPECT_EQ(Form->StatusLabel->textFormat(), Qt::PlainText);
  Form->StartButton->click();
  EXPECT_EQ(Player().Position(), 0);
  Key(Qt::Key_End);
  EXPECT_TRUE(Player().AtEnd()) << "End";
  Key(Qt::Key_Home);
  EXPECT_EQ(Player().Position(), 0) << "Home";
}

}  // namespace
