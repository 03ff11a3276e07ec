// arena-run, the headless runner, run as the real program: its report, its log file and its
// exit statuses.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "base/uVersion.h"
#include "maps/uMapFile.h"
#include "rules/uUnitManager.h"
#include "tests/host/uTestArena.h"
#include "tests/support/uProgramRun.h"

namespace {

using TRun = TProgramRun;

std::string ReadFile(const std::filesystem::path& Path) {
  std::ifstream Stream(Path);
  return {std::istreambuf_iterator<char>(Stream), std::istreambuf_iterator<char>()};
}

// Runs arena-run with Arguments (already quoted as needed) from the folder Where, after the
// shell commands Before.
TRun RunArena(const std::string& Arguments, const std::filesystem::path& Where = "/",
              const std::string& Before = "") {
  // The commands run in one shell, so limits set by Before hold for arena-run too. Before is
  // pasted in as it stands and must bring its own separator, as "ulimit -f 16; " does.
  return RunShell("cd " + Quoted(Where) + " && " + Before + Quoted(ARENA_RUN) + " " + Arguments);
}

std::string Player(const std::filesystem::path& Path) {
  return Quoted(Path.string());
}

// With no arguments and started from /, arena-run has to find its players by its own place. The
// winner is not fixed here; the checks tie the report's fields to one another.
TEST(ArenaRun, PlaysTheFolderBesideItWhereverItIsStarted) {
  const TRun Run = RunArena("");
  ASSERT_EQ(Run.Status, 0) << Run.Err;
  const auto Report = nlohmann::json::parse(Run.Out);
  const int Rounds = Report.at("rounds");
  EXPECT_GE(Rounds, 1);
  EXPECT_LE(Rounds, RoundLimit);
  EXPECT_EQ(Report.at("caption"), std::to_string(Rounds) + " ходов");
  EXPECT_TRUE(Report.at("outcome") == "finished" || Report.at("outcome") == "round_limit");
  const int Winner = Report.at("winner");
  const int Living1 = Report.at("living").at("1"), Living2 = Report.at("living").at("2");
  // A team wins only when it has living units and the other has none: 3 and 0 living give 1, 0 and
  // 2 give 2, while 3 and 2, or none on either side, give 0.
  EXPECT_EQ(Winner, Living1 > 0 && Living2 == 0 ? 1 : Living2 > 0 && Living1 == 0 ? 2 : 0);
  EXPECT_GE(int(Report.at("records")), 14) << "every unit arrives on the field";
  EXPECT_EQ(Report.at("players"),
            nlohmann::json({{"1", "1-tactician.dll"}, {"2", "2-rusher.dll"}}));
  EXPECT_EQ(Report.size(), 8u) << Run.Out;
}

// A placement that fails is a result and no error, hence status 0 with a report. No round is
// played, and the living are the counts asked for: nine soldiers and one artillery.
TEST(ArenaRun, ReportsAPlacementThatFailed) {
  const TRun Run = RunArena("--team1 9,0,0 --team2 0,0,1");
  ASSERT_EQ(Run.Status, 0) << Run.Err;
  const auto Report = nlohmann::json::parse(Run.Out);
  EXPECT_EQ(Report.at("outcome"), "placement_failed");
  EXPECT_EQ(Report.at("rounds"), 0);
  EXPECT_EQ(Report.at("winner"), 0);
  EXPECT_TRUE(Report.at("caption").is_null());
  EXPECT_EQ(Report.at("living"), nlohmann::json({{"1", 9}, {"2", 1}}));
}

// Covers too few and too many counts, a count that is no number, empty or too big, options unknown
// or without their value, files that are missing or cannot be created, --trace together with
// --in-process, and a single player. The output stays empty, so a refusal cannot be taken for a
// report.
TEST(ArenaRun, ABadCommandLinePlaysNothing) {
  for (const std::string& Arguments : std::vector<std::string>{
           "--team1 4,1", "--team2 4,1,2,3", "--team1 a,1,2", "--team2 4,,2",
           "--team1 4,1,99999999999", "--log", "--frobnicate", "/no/such/player.dll",
           "--log /no/such/folder/log.jsonl", "--trace", "--trace /no/such/folder/trace.jsonl",
           "--trace trace.jsonl --in-process", Player(SamplePlayer("rusher"))}) {
    const TRun Run = RunArena(Arguments);
    EXPECT_EQ(Run.Status, 2) << Arguments;
    EXPECT_EQ(Run.Out, "") << Arguments;
    EXPECT_NE(Run.Err, "") << Arguments;
  }
}

// The bound is the field's 8 by 8 cells, so 65 is the first count refused. 2147483647 still fits a
// 32-bit number, so reading it does not fail, but adding it to the 4 and 1 before it would
// overflow.
TEST(ArenaRun, ACountAboveTheFieldsCellsIsABadArgumentWithItsOwnMessage) {
  for (const std::string Arguments : {"--team1 65,0,0", "--team2 4,1,2147483647"}) {
    const TRun Run = RunArena(Arguments);
    EXPECT_EQ(Run.Status, 2) << Arguments;
    EXPECT_EQ(Run.Out, "") << Arguments;
    EXPECT_NE(Run.Err.find("too many units"), std::string::npos) << Run.Err;
  }
  // 64 passes the argument check and fails only when the soldiers are placed, which is a result
  // with status 0.
  const TRun Run = RunArena("--team1 64,0,0");
  ASSERT_EQ(Run.Status, 0) << "a count up to 64 is played: " << Run.Err;
  EXPECT_EQ(nlohmann::json::parse(Run.Out).at("outcome"), "placement_failed");
}

// Paths the system refuses to follow, given wherever arena-run takes a path.
TEST(ArenaRun, APathTheSystemCannotFollowIsABadArgumentWithTheSystemsReason) {
  TPlayerFolder Scratch;
  const std::filesystem::path Loop = Scratch.Path() / "loop.dll";
  // The two links point at each other, so following either never reaches a file. The first is made
  // before its target exists, which a symbolic link allows.
  std::filesystem::create_symlink(Scratch.Path() / "back.dll", Loop);
  std::filesystem::create_symlink(Loop, Scratch.Path() / "back.dll");
  const std::filesystem::path File = Scratch.Path() / "file";
  std::ofstream(File) << "not a folder";
  std::string Deep = Scratch.Path().string();
  // Each step adds 201 characters until the path passes Linux's limit of 4096 for a whole path,
  // while each name in it stays below the 255 allowed for one name. The 300-letter name in the
  // cases breaks that second limit instead. Nothing of this path is created.
  while (Deep.size() < 5000)
    Deep += "/" + std::string(200, 'd');
  struct TCase {
    std::string Path;
    const char* Reason;
  };
  const TCase Cases[] = {
      {Loop.string(), "Too many levels of symbolic links"},
      {(Scratch.Path() / (std::string(300, 'n') + ".dll")).string(), "File name too long"},
      {Deep + "/player.dll", "File name too long"},
      {(File / "player.dll").string(), "Not a directory"},
  };
  for (const TCase& Case : Cases)
    for (const std::string Option : {"", "--log ", "--map "}) {
      const TRun Run = RunArena(Option + Quoted(Case.Path));
      EXPECT_EQ(Run.Status, 2) << Option << Case.Reason << ": " << Run.Err;
      EXPECT_EQ(Run.Out, "") << Option << Case.Reason;
      EXPECT_NE(Run.Err.find(Case.Path), std::string::npos) << Option << "names the path";
      EXPECT_NE(Run.Err.find(Case.Reason), std::string::npos) << Option << Run.Err;
    }
}

// The bare names are looked up in the samples' folder, where the program is started. Team 2 has no
// units, which gives team 1 the win by one living soldier to none.
TEST(ArenaRun, NamesAPlayerFileRelativeToTheCurrentFolder) {
  const TRun Run = RunArena("--team1 1,0,0 --team2 0,0,0 idle.dll rusher.dll",
                            SamplePlayer("idle").parent_path());
  ASSERT_EQ(Run.Status, 0) << Run.Err;
  EXPECT_EQ(nlohmann::json::parse(Run.Out).at("winner"), 1);
}

TEST(ArenaRun, PlaysOnTheMapGivenAndNamesIt) {
  const std::string Players =
      Player(SamplePlayer("rusher")) + " " + Player(SamplePlayer("tactician"));
  const TArmyCounts Counts = {"3", "1", "1", "3", "1", "1"};
  // Plays the match in this process and reduces it to its rounds and number of records, to be
  // compared with the report of the real run. The map is laid before the match; nullptr leaves the
  // field's standard one.
  const auto PlayHere = [&](const TMap* Map) {
    TArena Arena;
    if (Map) LayMap(*Arena.Field, *Map);
    std::vector<TDLLInfo> Table;
    LoadDllFiles(Table, {SamplePlayer("rusher"), SamplePlayer("tactician")}, {});
    const TMatchResult Result = PlayRows(Arena, Counts, Table);
    return std::pair(Result.Rounds, Arena.Manager->ActionsList().Count());
  };
  const auto OnStandardMap = PlayHere(nullptr);
  TPlayerFolder Scratch;
  const auto LogFile = Scratch.Path() / "replay.jsonl";
  // A bundled map by its file or by its name alone, as the tournament names them.
  for (const bool ByName : {false, true}) {
    // fords is given by its path and central-lake by its bare name; both must be reported by the
    // name without folder or ending.
    const std::string Name = ByName ? "central-lake" : "fords";
    const auto MapFile = std::filesystem::path(ARENA_MAPS_DIR) / (Name + ".map");
    const TRun Run =
        RunArena("--team1 3,1,1 --team2 3,1,1 --map " + (ByName ? Name : Quoted(MapFile)) +
                 " --log " + Quoted(LogFile) + " " + Players);
    ASSERT_EQ(Run.Status, 0) << Run.Err;
    const auto Report = nlohmann::json::parse(Run.Out);
    EXPECT_EQ(Report.at("map"), Name);
    const TMap Map = ReadMapFile(MapFile);
    const auto Header = nlohmann::json::parse(LogLines(ReadFile(LogFile)).at(0));
    EXPECT_EQ(Header.at("map"), Name) << "the replay names the map";
    for (int32_t Y = 0; Y < MapSize; ++Y)
      EXPECT_EQ(Header.at("rows").at(size_t(Y)), Map.Line(Y)) << Name << ", row " << Y;
    const auto OnThisMap = PlayHere(&Map);
    // If the map changed neither number, the comparison after this would also pass for a run that
    // ignored --map.
    EXPECT_NE(OnThisMap, OnStandardMap) << "the map makes a difference to the match";
    EXPECT_EQ(std::pair(int32_t(Report.at("rounds")), int32_t(Report.at("records"))), OnThisMap)
        << Name;
  }
}

TEST(ArenaRun, AMapFileThatIsNoMapPlaysNothing) {
  TPlayerFolder Scratch;
  const auto Write = [&](const std::string& Name, const std::string& Text) {
    std::ofstream(Scratch.Path() / Name) << Text;
    return Scratch.Path() / Name;
  };
  const struct {
    std::filesystem::path File;
    std::string Fault;
  } Cases[] = {
      {Scratch.Path() / "missing.map", "' is neither a map file nor a bundled map"},
      {"nowhere", "' is neither a map file nor a bundled map (the bundled maps: central-lake, "},
      {Write("short.map", "# seven lines\n" + std::string(7 * 9, '.')), ":2: a map line has"},
      {Write("odd.map", "........\n.......X\n"), ":2: 'X' in column 8 is no cell"},
  };
  for (const auto& Case : Cases) {
    const TRun Run = RunArena("--map " + Quoted(Case.File));
    EXPECT_EQ(Run.Status, 2) << Case.File;
    EXPECT_EQ(Run.Out, "") << Case.File;
    EXPECT_NE(Run.Err.find(Case.File.string() + Case.Fault), std::string::npos) << Run.Err;
  }
}

TEST(ArenaRun, AnOutdatedPlayerIsReportedAfterTheMatchIsPlayed) {
  const TRun Run = RunArena(Player(TestPlayer("tp_version2")) + " " + Player(SamplePlayer("idle")));
  EXPECT_EQ(Run.Status, 3);
  EXPECT_NE(Run.Err.find(OutdatedMessage("tp_version2.dll")), std::string::npos) << Run.Err;
  EXPECT_EQ(nlohmann::json::parse(Run.Out).at("rounds"), RoundLimit);
}

TEST(ArenaRun, InProcessAnErrorInsideAPlayerEndsWithItsMessage) {
  const TRun Run = RunArena("--in-process " + Player(TestPlayer("tp_thrower")) + " " +
                            Player(SamplePlayer("idle")));
  EXPECT_EQ(Run.Status, 1);
  EXPECT_NE(Run.Err.find("the thrower gives up"), std::string::npos) << Run.Err;
  EXPECT_EQ(Run.Out, "");
}

// Looks only for the words, not for their place, so the help text may be reworded as long as each
// option and phrase stays in it.
TEST(ArenaRun, HelpDocumentsTheCommandLine) {
  const TRun Run = RunArena("--help");
  EXPECT_EQ(Run.Status, 0);
  for (const char* Option :
       {"--team1", "--team2", "--log", "--map", "--version", "--turn-budget", "--setup-budget",
        "--memory-limit", "--player-output", "--in-process", "--serve"})
    EXPECT_NE(Run.Out.find(Option), std::string::npos) << Option;
  for (const char* Phrase :
       {"PLAYER.dll", "placement_failed", "3 ", "forfeit", "\"fault\"", "processor time",
        "did not answer for", "4 ", "arena-tournament", "{\"arguments\": ["})
    EXPECT_NE(Run.Out.find(Phrase), std::string::npos) << Phrase;
}

TEST(ArenaRun, VersionIsOneLineOfNameAndVersion) {
  const TRun Run = RunArena("--version");
  EXPECT_EQ(Run.Status, 0);
  EXPECT_EQ(Run.Out, "arena-run " ARENA_VERSION "\n");
  EXPECT_EQ(Run.Err, "");
}

// Indexed by a record's ActionType, as KindNames is by UnitType(), so the names must stand in the
// order of the enumerators.
const char* const ActionNames[] = {"atAdd",        "atMove", "atShoot",
                                   "atTakeDamage", "atDie",  "atExplosion"};
const char* const KindNames[] = {"utError", "utSoldier", "utTank", "utArtillery"};

// Every command a player gives is in the trace with its answer: the accepted moves and shots are
// the log's, one for one, and every refused one carries a reason the rules give.
TEST(ArenaRun, TheTraceHoldsEveryCommandWithTheRulesReasonForEachRefusal) {
  TPlayerFolder Scratch;
  const auto LogFile = Scratch.Path() / "log.jsonl", TraceFile = Scratch.Path() / "trace.jsonl";
  const TRun Run = RunArena("--team1 2,1,1 --team2 2,1,1 --log " + Quoted(LogFile) + " --trace " +
                            Quoted(TraceFile) + " " + Player(SamplePlayer("tactician")) + " " +
                            Player(SamplePlayer("rusher")));
  ASSERT_EQ(Run.Status, 0) << Run.Err;
  // Accepted counts the trace's commands answered true by method, Records the log's lines by type.
  // Both give 0 for a key not met, so a missing kind shows as a difference and not as an
  // exception.
  std::map<std::string, int32_t> Accepted, Records;
  std::set<std::string> Reasons;
  for (const std::string& Line : LogLines(ReadFile(TraceFile))) {
    const auto Call = nlohmann::json::parse(Line);
    ASSERT_TRUE(Call.at("team") == 1 || Call.at("team") == 2) << Line;
    const std::string Method = Call.at("method");
    if (Method != "Move" && Method != "Shoot" && Method != "Place") continue;
    ASSERT_TRUE(Call.contains("unit")) << Line;
    // The answer is compared as text, not as a JSON boolean. For any other answer the reason must
    // be there, since at throws when the key is missing, and that fails the test.
    if (Call.at("answer") == "true") {
      ++Accepted[Method];
      EXPECT_FALSE(Call.contains("reason")) << Line;
    } else {
      Reasons.insert(Call.at("reason").get<std::string>());
    }
  }
  for (const std::string& Line : LogLines(ReadFile(LogFile)))
    ++Records[nlohmann::json::parse(Line).value("type", "")];
  EXPECT_EQ(Accepted["Move"], Records["atMove"]) << "every move in the log was a traced command";
  EXPECT_EQ(Accepted["Shoot"], Records["atShoot"]);
  // Keeps the equality above from holding with 0 on both sides.
  EXPECT_GT(Accepted["Shoot"], 0);
  // The names run from the refusal after rfNone up to the one before RefusalCount; rfNone is left
  // out, as a refused command must not carry it.
  std::set<std::string> Known;
  for (int32_t R = rfNone + 1; R < RefusalCount; ++R)
    Known.insert(RefusalName(TRefusal(R)));
  for (const std::string& Reason : Reasons)
    EXPECT_TRUE(Known.count(Reason)) << Reason;
}

// The log file is a replay: a header, the action log's records exactly as the rules wrote them
// with a turn line before each turn's records, and the printed result last.
TEST(ArenaRun, TheLogFileIsAReplayOfTheMatch) {
  TPlayerFolder Scratch;
  const auto LogFile = Scratch.Path() / "log.jsonl";
  const std::string Players =
      Player(SamplePlayer("rusher")) + " " + Player(SamplePlayer("tactician"));
  const TRun Run = RunArena("--team1 2,1,1 --team2 3,0,1 --log " + Quoted(LogFile) + " " + Players);
  ASSERT_EQ(Run.Status, 0) << Run.Err;

  // The same match in this process: the players are deterministic.
  TArena Arena;
  std::vector<TDLLInfo> Table;
  LoadDllFiles(Table, {SamplePlayer("rusher"), SamplePlayer("tactician")}, {});
  std::vector<nlohmann::json> Turns;
  TMatchHooks Hooks;
  Hooks.Pause = nullptr;
  // Notes the number of records at the start of each turn, which is also the index of the turn's
  // first record: after 8 records, first is 8.
  Hooks.TurnBegins = [&](int32_t Round, int32_t Team) {
    Turns.push_back(
        {{"round", Round}, {"team", Team}, {"first", Arena.Manager->ActionsList().Count()}});
  };
  const TMatchResult Result =
      PlayMatch(*Arena.Manager, {"2", "1", "1", "3", "0", "1"}, Table, Hooks);
  const TActionList& Log = Arena.Manager->ActionsList();
  const auto& Roster = Arena.Manager->GetUnitsList();

  std::vector<nlohmann::json> Lines;
  for (const std::string& Line : LogLines(ReadFile(LogFile)))
    Lines.push_back(nlohmann::json::parse(Line));
  // The header and the result are there at least, which front, back and the loop over the lines
  // between them rely on.
  ASSERT_GE(Lines.size(), 2u);
  const nlohmann::json& Header = Lines.front();
  EXPECT_EQ(Header.at("type"), "header");
  EXPECT_EQ(Header.at("format"), "arena-replay");
  EXPECT_EQ(Header.at("version"), 2);
  EXPECT_EQ(Header.at("program_version"), ARENA_VERSION);
  EXPECT_EQ(Header.at("players"), nlohmann::json({"rusher.dll", "tactician.dll"}));
  EXPECT_EQ(Header.at("armies"),
            nlohmann::json({{"1", {{"soldiers", 2}, {"tanks", 1}, {"artillery", 1}}},
                            {"2", {{"soldiers", 3}, {"tanks", 0}, {"artillery", 1}}}}));
  EXPECT_EQ(Header.at("rows"), nlohmann::json({"........", "........", "...LL...", "..FFFF..",
                                               "..FFFF..", "...LL...", "........", "........"}));
  nlohmann::json Printed = nlohmann::json::parse(Run.Out);
  EXPECT_EQ(Printed.at("records"), Log.Count()) << "the result counts the rules' records only";
  Printed["type"] = "result";
  EXPECT_EQ(Lines.back(), Printed) << "the result is the last line";

  // Record is the index of the next record expected from the rules' log. Only a record line moves
  // it on; turn and finalize lines do not, so its value tells where they stand among the records.
  int32_t Record = 0, FinalizeLines = 0;
  std::vector<nlohmann::json> TurnLines;
  for (size_t I = 1; I + 1 < Lines.size(); ++I) {
    if (Lines[I].at("type") == "finalize") {
      EXPECT_EQ(Record, Log.Count()) << "the finalize line follows the last turn's records";
      ++FinalizeLines;
      continue;
    }
    if (Lines[I].at("type") == "turn") {
      // The turn line in the file has no first of its own; the count of records read so far is put
      // in, so the comparison with Turns also checks where the line stands.
      TurnLines.push_back(
          {{"round", Lines[I].at("round")}, {"team", Lines[I].at("team")}, {"first", Record}});
      EXPECT_EQ(Lines[I].size(), 3u) << Lines[I];
      continue;
    }
    // Stops before Item is asked for an index past the end when the file has more records than the
    // log.
    ASSERT_LT(Record, Log.Count()) << "line " << I + 1;
    const TAction Action = Log.Item(Record);
    const auto Unit = std::find(Roster.begin(), Roster.end(), Action.FUnit);
    const nlohmann::json Expected = {
        {"type", ActionNames[Action.ActionType]},
        {"begin", {Action.BeginPoint.X, Action.BeginPoint.Y}},
        {"end", {Action.EndPoint.X, Action.EndPoint.Y}},
        {"unit", Unit - Roster.begin()},
        {"team", Action.FUnit->Team()},
        {"kind", KindNames[Action.FUnit->UnitType()]},
        {"health", Action.Health},
    };
    // Compares whole objects, so a key too many in the file fails as well as a wrong value.
    EXPECT_EQ(Lines[I], Expected) << "record " << Record;
    ++Record;
  }
  EXPECT_EQ(Record, Log.Count()) << "every record, in log order";
  EXPECT_EQ(FinalizeLines, 1) << "one finalize line";
  EXPECT_EQ(TurnLines, Turns) << "a turn line before each turn's first record";
  // Both teams have a turn in every round, so 5 rounds make 10 turns.
  EXPECT_EQ(int32_t(Turns.size()), 2 * Result.Rounds);
}

// The log never destroys an input, and is there whole or not at all.
TEST(ArenaRun, TheLogFileIsNeverAPlayerAndNeverHalfWritten) {
  TPlayerFolder Scratch;
  const auto Idle = Scratch.Add(SamplePlayer("idle"), "victim.dll");
  const auto Rusher = Player(SamplePlayer("rusher"));
  const std::string Original = ReadFile(Idle);
  // The second entry spells the path with an extra /./ and gives the file as the second player, so
  // comparing path strings, or looking at the first player alone, would not be enough.
  for (const std::string& Arguments : {"--log " + Player(Idle) + " " + Player(Idle) + " " + Rusher,
                                       "--log " + Player(Scratch.Path() / "." / "victim.dll") +
                                           " " + Rusher + " " + Player(Idle)}) {
    const TRun Run = RunArena(Arguments);
    EXPECT_EQ(Run.Status, 2) << Arguments;
    EXPECT_NE(Run.Err.find("is the player file"), std::string::npos) << Run.Err;
    EXPECT_EQ(ReadFile(Idle), Original) << "the player file is untouched";
  }

  // A run that fails keeps the old log as it was and leaves no temporary file behind. (In process
  // a player's error ends arena-run; in a process of its own it would be a forfeit.)
  const auto LogFile = Scratch.Path() / "old.jsonl";
  { std::ofstream(LogFile) << "the old log\n"; }
  const TRun Failed = RunArena("--in-process --log " + Player(LogFile) + " " +
                               Player(TestPlayer("tp_thrower")) + " " + Rusher);
  EXPECT_EQ(Failed.Status, 1) << Failed.Err;
  EXPECT_EQ(ReadFile(LogFile), "the old log\n");
  size_t Files = 0;
  for ([[maybe_unused]] const auto& Entry : std::filesystem::directory_iterator(Scratch.Path()))
    ++Files;
  EXPECT_EQ(Files, 2u) << "only the player and the old log";

  // A log that cannot be written once the match is played: the result is printed, the status
  // is 4, and the old log stays. The file size limit stands in for a full disk: 16 blocks of 512
  // bytes, above the players' channels (files in memory, which it limits too), below the log.
  const TRun Full = RunArena("--log " + Player(LogFile) + " " + Rusher + " " + Rusher, "/",
                             "trap '' XFSZ; ulimit -f 16; ");
  // The limit is 8192 bytes. The ignored XFSZ signal, which the started program inherits like the
  // limit, makes a write past it fail with an error instead of killing arena-run, which can then
  // report it.
  EXPECT_EQ(Full.Status, 4) << Full.Err;
  EXPECT_NE(Full.Err.find("could not be written"), std::string::npos) << Full.Err;
  EXPECT_TRUE(nlohmann::json::parse(Full.Out).contains("rounds")) << Full.Out;
  EXPECT_EQ(ReadFile(LogFile), "the old log\n");
}

}  // namespace
