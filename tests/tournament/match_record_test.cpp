// The pieces a tournament is made of: file digests, army sets, the schedule, reading arena-run's
// report, result records, and shell words for plans.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "tests/tournament/uTournamentFixture.h"
#include "tournament/uHtmlReport.h"
#include "tournament/uMatchRecord.h"
#include "tournament/uPlanImport.h"
#include "tournament/uSha256.h"

namespace {

// The lengths matter as much as the digests. The 56 bytes of the third text leave no room in a
// 64-byte block for the 9 bytes that padding needs at least, so it spills into a second block. The
// million bytes fill exactly 15625 blocks, so their padding gets a block to itself.
TEST(Sha256, KnownDigests) {
  EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(Sha256Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  EXPECT_EQ(Sha256Hex(std::string(1000000, 'a')),
            "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

TEST(Armies, TheThreeSets) {
  EXPECT_EQ(DefaultArmies(), (std::vector<TArmyPair>{{{4, 1, 2}, {4, 1, 2}}}));
  const std::vector<TArmyPair> Symmetric = SymmetricArmies();
  // The four too small are the empty army and the three armies of a single unit.
  EXPECT_EQ(Symmetric.size(), 49u) << "54 compositions less 4 too small and 1 too large";
  for (const TArmyPair& Pair : Symmetric) {
    EXPECT_EQ(Pair.Team1, Pair.Team2);
    const int Units = Pair.Team1.Units();
    EXPECT_TRUE(Units >= 2 && Units <= 8) << Pair.Team1.Text();
  }
  TScratchFolder Scratch;
  // Covers a comment, an empty line, leading blanks and wide gaps between the armies. A file may
  // also pair unequal armies and go below the two units that the symmetric set keeps to, as 1,0,0
  // against 0,1,0 does.
  WriteFile(Scratch / "armies.txt", "# small battles\n1,0,0 0,1,0\n\n  2,0,1   2,0,1\n");
  EXPECT_EQ(ArmySet((Scratch / "armies.txt").string()),
            (std::vector<TArmyPair>{{{1, 0, 0}, {0, 1, 0}}, {{2, 0, 1}, {2, 0, 1}}}));
}

TEST(Armies, ABadArmyFileSaysWhereItIsWrong) {
  TScratchFolder Scratch;
  const struct {
    const char* Text;
    const char* Says;
  } Cases[] = {{"4,1,2\n", ":1: a line wants two armies"},
               {"4,1,2 4,1,2 4,1,2\n", ":1: a line wants two armies"},
               {"4,1,2 4,1,2\n4,1 4,1,2\n", ":2: '4,1' is no army"},
               {"4,1,2.5 4,1,2\n", ":1: '2.5' is not a valid integer value"},
               {"4,1,x 4,1,2\n", ":1: 'x' is not a valid integer value"},
               {"4,1,2 4,1,99\n", ":1: '99' is too many units"},
               {"# nothing\n", "has no army"}};
  for (const auto& Case : Cases) {
    WriteFile(Scratch / "armies.txt", Case.Text);
    try {
      ArmiesFromFile(Scratch / "armies.txt");
      ADD_FAILURE() << Case.Text;
    } catch (const ETournamentInput& Error) {
      EXPECT_NE(std::string(Error.what()).find(Case.Says), std::string::npos) << Error.what();
    }
  }
  // A file that cannot be found is reported with the same exception type as one that cannot be
  // understood.
  EXPECT_THROW(ArmiesFromFile(Scratch / "missing.txt"), ETournamentInput);
}

TEST(Entrants, AProtocolPlayerIsKnownByItsCommandAndTheFilesItNames) {
  TScratchFolder Scratch;
  const std::string Script = Scratch / "bold.py";
  WriteFile(Script, "print('first')\n");
  const TEntrant First = MakeEntrant("cmd:python3 " + Script);
  EXPECT_EQ(First.File, "cmd:python3 " + Script);
  // The name comes from the script, not from the python3 that runs it, while File keeps the whole
  // command with its prefix.
  EXPECT_EQ(First.Name, "bold");
  EXPECT_EQ(First.Hash.size(), 64u);
  EXPECT_EQ(MakeEntrant("cmd:python3 " + Script), First);
  // The command stays the same and only the script's contents change, so the hash has to cover the
  // file as well as the text.
  WriteFile(Script, "print('second')\n");
  EXPECT_NE(MakeEntrant("cmd:python3 " + Script).Hash, First.Hash) << "a changed script";
  EXPECT_NE(MakeEntrant("cmd:python3  " + Script).Hash, First.Hash) << "another command";
  // With no script to name it, the player is called after its program, which need not exist for an
  // entrant to be made.
  EXPECT_EQ(MakeEntrant("cmd:no-such-program --fast").Name, "no-such-program");
  // A command of nothing but blanks is refused, and so is a library file that is not there.
  EXPECT_THROW(MakeEntrant("cmd: \t"), ETournamentInput);
  EXPECT_THROW(MakeEntrant((Scratch / "missing.dll").string()), ETournamentInput);
}

TEST(Schedule, EveryPairingOnBothSidesInEveryCompositionOnEveryMap) {
  const std::vector<TArmyPair> Two = {{{1, 0, 0}, {1, 0, 0}}, {{0, 1, 0}, {0, 0, 1}}};
  const struct {
    size_t Players;
    std::optional<size_t> Gauntlet;
    std::vector<std::string> Maps;
    // Pairings times 2 sides times 2 compositions times maps. Four players make 6 pairings, so two
    // maps give 6 * 2 * 2 * 2 = 48 matches; with a gauntlet only the 3 pairings of that one player
    // remain, 3 * 2 * 2 = 12.
    size_t Matches;
  } Cases[] = {{3, std::nullopt, {"standard"}, 3 * 2 * 2},
               {4, std::nullopt, {"standard", "lakes"}, 6 * 2 * 2 * 2},
               {4, 2, {"standard"}, 3 * 2 * 2},
               {2, 0, {"standard"}, 1 * 2 * 2}};
  for (const auto& Case : Cases) {
    const std::vector<TMatchSpec> Matches = Schedule(Case.Players, Case.Gauntlet, Two, Case.Maps);
    EXPECT_EQ(Matches.size(), Case.Matches) << Case.Players << " players";
    // The teams are kept in order, so the same pairing with sides swapped counts as another match.
    std::set<std::tuple<size_t, size_t, std::string, std::string>> Seen;
    for (const TMatchSpec& Match : Matches) {
      EXPECT_NE(Match.Team1, Match.Team2);
      // Asks whether a gauntlet is set, not whether its index is nonzero, so player 0 is checked
      // too.
      if (Case.Gauntlet) {
        EXPECT_TRUE(Match.Team1 == *Case.Gauntlet || Match.Team2 == *Case.Gauntlet);
      }
      EXPECT_TRUE(Seen.insert({Match.Team1, Match.Team2,
                               Match.Armies.Team1.Text() + Match.Armies.Team2.Text(), Match.Map})
                      .second)
          << "no match twice";
    }
  }
  // One pairing on 2 sides with one distinct composition gives 2; counting the repeated
  // composition would give 4.
  EXPECT_EQ(Schedule(2, std::nullopt, {Two[0], Two[0]}, {"standard"}).size(), 2u)
      << "a composition listed twice is played once";
}

// Holds only what is known before a match is played; ReadRunnerReport fills in the rest.
TMatchRecord Blank() {
  TMatchRecord Record;
  Record.Team1 = {"/p/a.dll", "a", std::string(64, 'a')};
  Record.Team2 = {"/p/b.dll", "b", std::string(64, 'b')};
  Record.Army1 = Record.Army2 = "4,1,2";
  return Record;
}

TEST(RunnerReport, EveryWayAMatchCanEnd) {
  // A status of 3 still keeps a valid report's result. A forfeit whose fault names no team is
  // charged to the loser: winner 2 gives fault team 1, while winner 0 leaves nobody to charge and
  // becomes an error. A fault does not by itself cost the match, as the finished case with winner
  // 2 and fault team 2 shows.
  const struct {
    int Status;
    int Signal;
    const char* Out;
    const char* Err;
    const char* Outcome;
    // 0 stands for no side, here and in FaultTeam. Cases that end in "error" expect 0 even where
    // the report names a winner.
    int Winner;
    int FaultTeam;
    // An empty text is found in every string, so the cases that leave it empty say nothing about
    // Error.
    const char* ErrorSays;
    const char* Sandbox = "";  // unknown to a report that does not name it
  } Cases[] = {
      {0, 0, R"({"rounds":12,"outcome":"finished","winner":1})", "", "finished", 1, 0, ""},
      {0, 0, R"({"rounds":12,"outcome":"finished","winner":1,"sandbox":"full"})", "", "finished", 1,
       0, "", "full"},
      {0, 0,
       R"({"rounds":3,"outcome":"forfeit","winner":1,"fault":{"team":2},"sandbox":"partial"})", "",
       "forfeit", 1, 2, "", "partial"},
      {0, 0, R"({"rounds":12,"outcome":"finished","winner":1,"sandbox":"leaky"})", "", "error", 0,
       0, "unknown sandbox level"},
      {0, 0, R"({"rounds":1000,"outcome":"round_limit","winner":0})", "", "round_limit", 0, 0, ""},
      {0, 0, R"({"rounds":0,"outcome":"placement_failed","winner":0})", "", "placement_failed", 0,
       0, ""},
      {3, 0, R"({"rounds":9,"outcome":"finished","winner":2})", "outdated", "finished", 2, 0, ""},
      {0, 0, R"({"rounds":3,"outcome":"forfeit","winner":1,"fault":{"team":2,"kind":"crash"}})", "",
       "forfeit", 1, 2, ""},
      {0, 0, R"({"rounds":3,"outcome":"forfeit","winner":2,"fault":{"kind":"timeout"}})", "",
       "forfeit", 2, 1, ""},
      {0, 0,
       R"({"rounds":7,"outcome":"finished","winner":2,"fault":{"team":2,"entry":"Finalize"}})", "",
       "finished", 2, 2, ""},
      {0, 0, R"({"rounds":3,"outcome":"forfeit","winner":0,"fault":{}})", "", "error", 0, 0,
       "names no side"},
      {1, 0, "", "arena-run: a player failed: boom\n", "error", 0, 0,
       "status 1): arena-run: a player failed: boom"},
      {-1, 11, "", "", "error", 0, 0, "died of signal 11"},
      {0, 0, "{\"rounds\":", "", "error", 0, 0, "printed no report"},
      {0, 0, R"({"rounds":"many","outcome":"finished","winner":1})", "", "error", 0, 0,
       "report is wrong"},
      {0, 0, R"({"rounds":5,"outcome":"finished","winner":7})", "", "error", 0, 0,
       "report is wrong"},
      {0, 0, R"({"rounds":5,"outcome":"tea","winner":1})", "", "error", 0, 0, "unknown outcome"},
  };
  for (const auto& Case : Cases) {
    // A new record for each case, so nothing from the case before can pass for a result.
    TMatchRecord Record = Blank();
    ReadRunnerReport(Record, Case.Status, Case.Signal, Case.Out, Case.Err);
    EXPECT_EQ(Record.Outcome, Case.Outcome) << Case.Out;
    EXPECT_EQ(Record.Winner, Case.Winner) << Case.Out;
    EXPECT_EQ(Record.FaultTeam, Case.FaultTeam) << Case.Out;
    EXPECT_NE(Record.Error.find(Case.ErrorSays), std::string::npos) << Record.Error;
    // Fault text and fault team go together: either both are set or neither is.
    EXPECT_EQ(Record.FaultTeam != 0, !Record.Fault.empty()) << Case.Out;
    EXPECT_EQ(Record.Sandbox, Case.Sandbox) << Case.Out;
  }
  TMatchRecord Unwritten = Blank();
  // Set beforehand, so that the empty Replay expected below shows it was cleared and not merely
  // never filled.
  Unwritten.Replay = "/r/x.jsonl";
  ReadRunnerReport(Unwritten, 4, 0, R"({"rounds":12,"outcome":"finished","winner":1})", "");
  EXPECT_EQ(Unwritten.Outcome, "finished") << "a replay that could not be written keeps the result";
  EXPECT_EQ(Unwritten.Replay, "") << "and names no replay";
  // Both texts must give the same message, so only the first line of the error output is passed on
  // and the hint after it is dropped.
  for (const char* Err : {"arena-run: unknown option: '--map'\n",
                          "arena-run: unknown option: '--map'\nTry 'arena-run --help'.\n"}) {
    TMatchRecord Record = Blank();
    try {
      // Status 2 throws, where status 1 in the table above is recorded as the outcome "error" of a
      // single match.
      ReadRunnerReport(Record, 2, 0, "", Err);
      ADD_FAILURE() << "a command line arena-run refuses stops the tournament";
    } catch (const ETournamentInput& Error) {
      EXPECT_EQ(std::string(Error.what()),
                "arena-run refused the match: arena-run: unknown option: '--map'")
          << "with arena-run's reason";
    }
  }
}

TEST(ResultRecord, ReadsBackWhatItWrites) {
  TMatchRecord Record = Blank();
  Record.Outcome = "forfeit";
  Record.Winner = 2;
  Record.FaultTeam = 1;
  Record.Rounds = 4;
  // Compact and with sorted keys, the form in which nlohmann::json dumps an object, so the text
  // compares equal even after being parsed and written again.
  Record.Fault = R"({"kind":"crash","team":1})";
  Record.Replay = "/r/x.jsonl";
  Record.Sandbox = "partial";
  // Goes through text and back, so the comparison covers what a file would hold and not just the
  // JSON object in memory.
  EXPECT_EQ(RecordFromJson(nlohmann::json::parse(RecordToJson(Record).dump())), Record);
}

TEST(ResultRecord, RefusesWhatIsNoResult) {
  // A record that is valid as it stands; each case then replaces one field, which leaves that
  // field as the reason for the refusal.
  const nlohmann::json Good = nlohmann::json::parse(RecordToJson([] {
                                                      TMatchRecord Record = Blank();
                                                      Record.Outcome = "finished";
                                                      Record.Winner = 1;
                                                      return Record;
                                                    }())
                                                        .dump());
  const struct {
    // Some values are wrong only in context: "forfeit" is a known outcome, but this record has no
    // fault team to go with it. The team2 case is an object that has a file but neither name nor
    // hash.
    const char* Field;
    nlohmann::json Value;
  } Cases[] = {{"team1", nullptr},   {"army2", "4,1"},       {"outcome", "tea"},
               {"winner", 3},        {"rounds", "x"},        {"map", 5},
               {"fault_team", -1},   {"outcome", "forfeit"}, {"team2", {{"file", "f"}}},
               {"sandbox", "leaky"}, {"sandbox", 3}};
  for (const auto& Case : Cases) {
    nlohmann::json Bad = Good;
    Bad[Case.Field] = Case.Value;
    EXPECT_THROW(RecordFromJson(Bad), ETournamentInput) << Case.Field << " " << Case.Value;
  }
  EXPECT_THROW(RecordFromJson(nlohmann::json::array()), ETournamentInput);
}

// What bash makes of a quoted word: the word itself, whatever it holds.
TEST(ShellWords, BashReadsEveryWordBackUnchanged) {
  TScratchFolder Scratch;
  // Each word holds something bash would expand, split or drop if it were bare, the empty word
  // included, which would vanish as an argument.
  const std::string Words[] = {"plain/path.dll", "",    "two words", "it's", "$(touch x)",
                               "`touch x`",      "a;b", "*",         "~",    "-n",
                               "new\nline",      "a=b", "\\'\"",     "x\ty"};
  for (const std::string& Word : Words) {
    // The shell moves into the scratch folder first, so a touch that did run would leave its file
    // x where the check after the loop looks. printf %s adds no newline, which lets the output be
    // compared exactly.
    const std::string Command =
        "cd '" + Scratch.Path().string() + "' && printf %s " + ShellQuoted(Word);
    const TChildResult Result = RunChild({"/bin/bash", "-c", Command});
    EXPECT_EQ(Result.Out, Word) << ShellQuoted(Word);
  }
  EXPECT_FALSE(std::filesystem::exists(Scratch / "x")) << "nothing in a word runs";
}

TEST(HtmlReport, EscapesWhatCouldBeMarkupAndColoursByScore) {
  // Each character is escaped once: the ampersands that the replacements bring in must not be
  // escaped again, or "<" would end as "&amp;lt;".
  EXPECT_EQ(HtmlEscaped("<b>&\"'"), "&lt;b&gt;&amp;&quot;&#39;");
  // The two ends and the middle of the scale must come out exactly, with no rounding error in any
  // channel.
  EXPECT_EQ(ScoreColour(0), (std::array<uint8_t, 3>{0xd7, 0x30, 0x27}));
  EXPECT_EQ(ScoreColour(0.5), (std::array<uint8_t, 3>{0xfe, 0xe0, 0x8b}));
  EXPECT_EQ(ScoreColour(1), (std::array<uint8_t, 3>{0x1a, 0x98, 0x50}));
}

}  // namespace
