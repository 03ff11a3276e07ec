// Players' notes through the real arena-run, for a library and for a protocol player that write
// the same ones: each lands in the replay after the turn line of the entry that wrote it, cut to
// its bounds, and still reaches standard error.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "tests/protocol/uProtocolPlayers.h"

namespace {

struct TNoterCase {
  const char* Name;
  std::string (*Player)();
};

// Player is a function, so its path or command is worked out when the test runs, not while the
// parameters are being registered.
const TNoterCase NoterCases[] = {
    {"library", [] { return TestLibrary("tp_noter").string(); }},
    {"protocol", [] { return PythonPlayer(TestScript("noter.py")); }},
};

struct TSeenNote {
  nlohmann::json Line;
  int32_t TurnRound;  // the round and team of the last turn line before it; 0 before any
  int32_t TurnTeam;
};

// Round and Team hold over from line to line, so a note is tied to a turn by its place in the
// file, not by its own "round" field; the test then compares the two.
std::vector<TSeenNote> TeamOneNotes(const std::string& Replay) {
  std::vector<TSeenNote> Notes;
  std::istringstream Lines(Replay);
  int32_t Round = 0, Team = 0;
  for (std::string Text; std::getline(Lines, Text);) {
    const nlohmann::json Line = nlohmann::json::parse(Text);
    if (Line.at("type") == "turn") {
      Round = Line.at("round"), Team = Line.at("team");
    } else if (Line.at("type") == "note") {
      EXPECT_EQ(Line.at("team"), 1) << "only team 1 writes: " << Line;
      Notes.push_back({Line, Round, Team});
    }
  }
  return Notes;
}

class PlayerNotes : public testing::TestWithParam<TNoterCase> {};

TEST_P(PlayerNotes, LandInTheReplayAtTheirTurnsWithinTheirBounds) {
  UsePythonKit();
  TScratchFolder Scratch;
  const auto Replay = Scratch.Path() / "match.jsonl";
  const TProgramRun Run = RunArena({"--team1", "1,0,0", "--team2", "1,0,0", "--log", Replay.string(),
                                  GetParam().Player(), SamplePlayer("idle").string()});
  ASSERT_EQ(Run.Status, 0) << Run.Err;
  const std::vector<TSeenNote> Notes = TeamOneNotes(ReadWhole(Replay));
  ASSERT_GE(Notes.size(), 12u);

  const auto Expect = [&](size_t I, const std::string& Entry, int32_t Round,
                          const std::string& Text) {
    ASSERT_LT(I, Notes.size());
    const TSeenNote& Note = Notes[I];
    EXPECT_EQ(Note.Line.at("entry"), Entry) << Note.Line;
    EXPECT_EQ(Note.Line.at("round"), Round) << Note.Line;
    EXPECT_EQ(Note.Line.at("text"), Text) << Note.Line;
    EXPECT_EQ(Note.TurnRound, Round) << "the note follows its own turn line: " << Note.Line;
    EXPECT_EQ(Note.TurnTeam, Round == 0 ? 0 : 1) << Note.Line;
  };
  Expect(0, "Initialize", 0, "hello from Initialize");
  Expect(1, "PlaceUnits", 0, "placing");
  size_t I = 2;
  for (int32_t Round = 1; Round <= 4; ++Round) {
    // A library's standard output and error are one stream; a protocol player's requested notes
    // come before what it wrote on standard error.
    std::set<std::string> Texts,
        Wanted = {"round " + std::to_string(Round), "mark 3 4 r" + std::to_string(Round)};
    if (Round == 1) Wanted.insert("</script><b>not bold</b>");
    // The noter writes the lone byte 0xff, which is no UTF-8; the note has U+FFFD, three bytes, in
    // its place.
    if (Round == 3) Wanted.insert("bad \xEF\xBF\xBD byte");
    // Written without a line feed, it must still be a note of round 4 and not run into the "round
    // 5" that follows.
    if (Round == 4) Wanted.insert("partial");
    for (size_t End = I + Wanted.size() + (Round == 2); I < End; ++I) {
      // The note's own text is passed as the expected one, so this checks entry, round and turn;
      // the texts are compared as a set, whatever their order.
      Expect(I, "Proceed2", Round, Notes[I].Line.at("text"));
      Texts.insert(Notes[I].Line.at("text").get<std::string>());
    }
    if (Round == 2) {
      const auto Long = std::find_if(Texts.begin(), Texts.end(),
                                     [](const std::string& T) { return T.starts_with("yyy"); });
      ASSERT_NE(Long, Texts.end());
      // Of 600 letters 497 stay, and the ellipsis takes the other three bytes of the 500.
      EXPECT_EQ(*Long, std::string(497, 'y') + "\xE2\x80\xA6") << "cut to 500 bytes";
      Texts.erase(Long);
    }
    EXPECT_EQ(Texts, Wanted) << "round " << Round;
  }

  size_t Kept = 0;
  // Stops before the last note, which is the notice and not the player's text.
  for (size_t K = 0; K + 1 < Notes.size(); ++K)
    Kept += Notes[K].Line.at("text").get<std::string>().size();
  EXPECT_LE(Kept, 64u * 1024) << "a team keeps at most 64 KiB";
  EXPECT_GT(Kept, 63u * 1024) << "and keeps that much";
  EXPECT_EQ(std::count_if(Notes.begin(), Notes.end(),
                          [](const TSeenNote& Note) {
                            return Note.Line.at("text").get<std::string>().starts_with("(notes");
                          }),
            1);
  const nlohmann::json& Last = Notes.back().Line;
  const std::string LeftOut = Last.at("text");
  EXPECT_TRUE(LeftOut.starts_with("(notes left out from here on: ")) << LeftOut;
  EXPECT_EQ(Last.at("entry"), "Proceed2");
  // From round 5 on a round adds about 420 bytes, so 64 KiB is full near round 159, well before
  // the long lines end at round 200.
  EXPECT_LT(Last.at("round"), 200) << "it stands where the cut began";
  EXPECT_EQ(Notes.back().TurnRound, Last.at("round"));

  EXPECT_NE(Run.Err.find("[team 1] round 3\n"), std::string::npos) << "the log is kept as it was";
  EXPECT_NE(Run.Err.find("[team 1] bye\n"), std::string::npos) << "even past the notes' bound";
}

INSTANTIATE_TEST_SUITE_P(EachKindOfPlayer, PlayerNotes, testing::ValuesIn(NoterCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
