// Replay files read back: a whole match rebuilds the board the match ended on; a damaged file is
// read up to its last good line with a warning naming the bad one; a file of another format or
// version is refused with a clear error.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "replay/uReplayBoard.h"
#include "replay/uReplayFile.h"
#include "tests/replay/uRecordedReplay.h"

namespace {

// The name match.jsonl is only a label for the text in memory; it opens the warnings and errors
// that the tests below compare.
TReplay Read(const std::string& Text) {
  std::istringstream Stream(Text);
  return ReadReplay(Stream, "match.jsonl");
}

// A newline at the very end yields no empty last line, so Joined(Lines(Text)) gives Text back when
// Text ends in a newline.
std::vector<std::string> Lines(const std::string& Text) {
  std::vector<std::string> Result;
  std::istringstream Stream(Text);
  for (std::string Line; std::getline(Stream, Line);)
    Result.push_back(Line);
  return Result;
}

std::string Joined(const std::vector<std::string>& Lines) {
  std::string Text;
  for (const std::string& Line : Lines)
    Text += Line + '\n';
  return Text;
}

// The match is played on the first call and shared from then on, so tests edit copies of its lines
// and leave the recording as it is.
const TRecordedReplay& TacticianAgainstRusher() {
  static const TRecordedReplay Recorded =
      RecordMatch({"tactician", "rusher"}, {"4", "1", "2", "4", "1", "2"});
  return Recorded;
}

TEST(ReplayFile, AMatchReadBackRebuildsTheBoardItEndedOn) {
  const TRecordedReplay& Match = TacticianAgainstRusher();
  const TReplay Replay = Read(Match.Text);
  // The message after << is evaluated only when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(Replay.Warnings.empty()) << Replay.Warnings.front();
  EXPECT_EQ(Replay.Players, (std::vector<std::string>{"tactician.dll", "rusher.dll"}));
  ASSERT_EQ(int32_t(Replay.Records.size()), Match.Manager->ActionsList().Count());
  // Both teams have a turn in each round, the last included: a match of 10 rounds has 20 turns.
  EXPECT_EQ(int32_t(Replay.Turns.size()), 2 * Match.Result.Rounds);
  EXPECT_EQ(Replay.Turns.back().Round, Match.Result.Rounds);
  ASSERT_TRUE(Replay.Result);
  EXPECT_EQ(Replay.Result->at("rounds"), Match.Result.Rounds);

  // Applying all the records must give the state that the rules themselves hold at the end, dead
  // units included.
  const std::vector<TBoardUnit> Board = BoardAfter(Replay, Replay.Records.size());
  const auto& Roster = Match.Manager->GetUnitsList();
  // A mismatch has to stop the test here, since the loop indexes Board by the place in the roster.
  ASSERT_EQ(Board.size(), size_t(Roster.Count()));
  for (int32_t I = 0; I < Roster.Count(); ++I) {
    IInternalWarUnit* Unit = Roster.Item(I);
    const TBoardUnit Expected{Unit->UnitType(), Unit->Team(), Unit->Coordinate(), Unit->Health(),
                              Unit->IsDead()};
    EXPECT_EQ(Board[size_t(I)], Expected) << "unit " << I << ": kind, team, cell, health, death";
  }
}

TEST(ReplayFile, TurnsTellWhereEachRecordBelongs) {
  const TReplay Replay = Read(TacticianAgainstRusher().Text);
  EXPECT_EQ(Replay.TurnOf(0), -1) << "the placement comes before the first turn";
  const TReplayTurn& Second = Replay.Turns[1];
  EXPECT_EQ(Second.Round, 1);
  EXPECT_EQ(Second.Team, 2);
  // A turn's first record already belongs to that turn, not to the one before.
  EXPECT_EQ(Replay.TurnOf(Second.FirstRecord), 1);
  // The position one past the last record is valid too.
  EXPECT_EQ(Replay.TurnOf(int32_t(Replay.Records.size())), int32_t(Replay.Turns.size()) - 1)
      << "the end of the file is in the last turn, which the loser plays with no unit left";
}

// Each case damages the good file; the reader keeps the lines before the damaged one.
struct TDamage {
  const char* Name;
  std::function<void(std::vector<std::string>&)> Damage;
  size_t BadLine;  // counted from 1, the header being line 1
};

// Changes the first occurrence only and returns Line as it was when From is not in it.
std::string Replaced(std::string Line, const std::string& From, const std::string& To) {
  const size_t At = Line.find(From);
  return At == std::string::npos ? Line : Line.replace(At, From.size(), To);
}

// Each case is compared with a reading of the undamaged lines before the bad one, so the expected
// counts need not be written down.
TEST(ReplayFile, ADamagedFileIsReadUpToItsLastGoodLine) {
  const std::vector<std::string> Good = Lines(TacticianAgainstRusher().Text);
  const size_t Middle = Good.size() / 2;
  // Keeps the first Keep characters of the line and drops all the lines after it, like a file
  // whose writing broke off. The inner lambda copies Line and Keep, because it outlives this call.
  const auto Cut = [](size_t Line, size_t Keep) {
    return [=](std::vector<std::string>& L) {
      L[Line - 1].resize(Keep);
      L.resize(Line);
    };
  };
  // The lines after the edited one stay, so these cases show that reading stops at the bad line
  // and does not skip it.
  const auto Edit = [](size_t Line, std::string From, std::string To) {
    return [=](std::vector<std::string>& L) { L[Line - 1] = Replaced(L[Line - 1], From, To); };
  };
  // Line numbers count from 1, so Good.size() is the result's line and Good.size() - 1 the one
  // before it. The health 4294967296 is 2 to the power 32, which would turn into 0 if it were cut
  // to 32 bits.
  const TDamage Cases[] = {
      {"cut in the middle of the last record", Cut(Good.size() - 1, 20), Good.size() - 1},
      {"cut in the middle of a line", Cut(Middle, 7), Middle},
      {"garbage", [&](auto& L) { L[Middle - 1] = "\x01\x02garbage"; }, Middle},
      {"no object", [&](auto& L) { L[Middle - 1] = "[1, 2]"; }, Middle},
      {"unit out of the roster", Edit(2, "\"unit\":5", "\"unit\":99"), 2},
      {"unit of the wrong kind", Edit(2, "utArtillery", "utTank"), 2},
      {"cell with one number", Edit(2, "\"begin\":[0,7]", "\"begin\":[0]"), 2},
      {"health past 32 bits", Edit(2, "\"health\":4", "\"health\":4294967296"), 2},
      {"explosion past any blast",
       [&](auto& L) {
         // Well-formed, with each number within 32 bits: only the size of the area is wrong.
         // Counting the cells from 0 to 2147483647 gives 2147483648, one more than int32_t holds.
         L[2] = R"({"type":"atExplosion","begin":[0,0],"end":[2147483647,2147483647],)"
                R"("unit":5,"team":1,"kind":"utArtillery","health":4})";
       },
       3},
  };
  ASSERT_EQ(Good[1].rfind(R"({"type":"atAdd","begin":[0,7],"end":[0,7],"unit":5,"team":1,)"
                          R"("kind":"utArtillery","health":4})",
                          0),
            0u)
      << "the cases edit the file's first record";
  for (const TDamage& Case : Cases) {
    std::vector<std::string> Damaged = Good;
    Case.Damage(Damaged);
    const TReplay Replay = Read(Joined(Damaged));
    ASSERT_EQ(Replay.Warnings.size(), 1u) << Case.Name;
    EXPECT_EQ(Replay.Warnings[0].rfind("match.jsonl:" + std::to_string(Case.BadLine) + ": ", 0), 0u)
        << Case.Name << ": " << Replay.Warnings[0];
    const TReplay Whole = Read(Joined({Good.begin(), Good.begin() + long(Case.BadLine) - 1}));
    EXPECT_EQ(Replay.Records.size(), Whole.Records.size()) << Case.Name;
    EXPECT_EQ(Replay.Turns.size(), Whole.Turns.size()) << Case.Name;
    // The result stands after the bad line, so it stays unread even where the damaged file still
    // has it.
    EXPECT_FALSE(Replay.Result) << Case.Name;
  }
}

TEST(ReplayFile, AFileWithoutItsResultIsReadWithAWarning) {
  std::vector<std::string> Text = Lines(TacticianAgainstRusher().Text);
  Text.pop_back();
  const TReplay Replay = Read(Joined(Text));
  ASSERT_EQ(Replay.Warnings.size(), 1u);
  EXPECT_NE(Replay.Warnings[0].find("no result line"), std::string::npos) << Replay.Warnings[0];
  // Only the result is lost; the records are all kept.
  EXPECT_EQ(Replay.Records.size(), size_t(TacticianAgainstRusher().Manager->ActionsList().Count()));
}

// Lines that later programs add are passed over, wherever they stand, even after the result;
// a version 1 file, which has no notes, reads as before.
TEST(ReplayFile, LinesOfUnknownTypesArePassedOverAndVersionOneIsRead) {
  const std::vector<std::string> Good = Lines(TacticianAgainstRusher().Text);
  const TReplay Plain = Read(Joined(Good));
  std::vector<std::string> Added = Good;
  // This insertion comes first, and the next one pushes it from index 3 to 4. Both go in behind
  // the header, which must stay at index 0.
  Added.insert(Added.begin() + 3, R"({"type":"atTeleport","unit":5})");
  Added.insert(Added.begin() + 1, R"({"type":"weather","rain":true})");
  Added.push_back(R"({"type":"aftermath","team":1})");
  Added[0] = Replaced(Added[0], "\"version\":2", "\"version\":1");
  const TReplay Replay = Read(Joined(Added));
  EXPECT_TRUE(Replay.Warnings.empty()) << Replay.Warnings.front();
  EXPECT_EQ(Replay.Records.size(), Plain.Records.size());
  EXPECT_EQ(Replay.Turns.size(), Plain.Turns.size());
  EXPECT_TRUE(Replay.Result);
}

// Trouble in the header throws EReplayError, whereas damage further down gives a warning and a
// partial replay.
TEST(ReplayFile, AFileOfAnotherFormatOrVersionIsRefused) {
  const std::string Header = Lines(TacticianAgainstRusher().Text).front();
  // Error is only the beginning of the message wanted, so an entry may leave out its tail, as the
  // one for version 0 does.
  const struct {
    std::string Text;
    std::string Error;
  } Cases[] = {
      {"", "match.jsonl: empty file, no replay"},
      {"hello\n", "match.jsonl: not an arena replay file"},
      {R"({"type":"atAdd","begin":[0,7],"end":[0,7],"unit":5,"team":1,"kind":"utTank","health":9})"
       "\n",
       "match.jsonl: not an arena replay file"},
      {Replaced(Header, "arena-replay", "other-replay"), "match.jsonl: not an arena replay file"},
      {Replaced(Header, "\"version\":2", "\"version\":3"),
       "match.jsonl: replay format version 3 is not supported; this program reads versions 1 to 2"},
      {Replaced(Header, "\"version\":2", "\"version\":0"),
       "match.jsonl: replay format version 0 is not supported"},
      {Replaced(Header, "\"version\":2", "\"version\":\"2\""),
       "match.jsonl: replay format version \"2\" is not supported"},
      {Replaced(Header, "\"armies\"", "\"legions\""),
       "match.jsonl:1: not an arena replay file: no \"armies\" field"},
      {Replaced(Header, "\"soldiers\":4", "\"soldiers\":-4"),
       "match.jsonl:1: not an arena replay file: the army count of soldiers is out of range"},
      {Replaced(Header, "...LL...", "...WW..."), "match.jsonl:1: not an arena replay file: a row"},
  };
  for (const auto& Case : Cases) {
    try {
      Read(Case.Text);
      // Reached only when Read returns without throwing.
      ADD_FAILURE() << "accepted: " << Case.Text;
    } catch (const EReplayError& Error) {
      EXPECT_EQ(std::string(Error.what()).rfind(Case.Error, 0), 0u)
          << "wanted " << Case.Error << "\n got " << Error.what();
    }
  }
  // A file that cannot be opened gives the same exception type as one that is refused.
  EXPECT_THROW(ReadReplayFile("/no/such/replay.jsonl"), EReplayError);
}

}  // namespace
