// Plans and imports: a path that a shell line cannot carry is refused by the plan, and import
// reads only regular result files whose every field is sound, of matches the database planned,
// signed by a job of its plans, naming each file it refused.
#include <sys/stat.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sqlite3.h>

#include <fstream>

#include "tests/tournament/uTournamentFixture.h"
#include "tournament/uMatchRecord.h"
#include "tournament/uResultSignature.h"

namespace {

// The copy exists under its odd name, so the plan refuses the name itself and not a missing file.
// A line feed inside a job line would end it, and the shell would take "touch PWNED" as a command
// of its own, with the # hiding the rest.
TEST(PlanImport, APlayerPathWithAControlCharacterIsNeverPlanned) {
  TScratchFolder Scratch;
  const std::filesystem::path Odd = Scratch / "x\ntouch PWNED #.dll";
  std::filesystem::copy_file(SamplePlayer("idle"), Odd);
  const TChildResult Plan = Tournament({"plan", "--db", Scratch / "t.sqlite", "--out",
                                        Scratch / "jobs.txt", Odd, SamplePlayer("rusher")});
  EXPECT_EQ(Plan.ExitStatus, 2) << Plan.Err;
  EXPECT_NE(Plan.Err.find("x\\u000atouch PWNED #.dll"), std::string::npos) << Plan.Err;
  EXPECT_FALSE(std::filesystem::exists(Scratch / "jobs.txt")) << "no job line was written";
}

// A result file as a job writes it, with one field replaced.
std::string ResultWith(const std::string& Field, const std::string& Value) {
  // Every field but the replaced one has to pass import's checks, or a file would be refused for
  // another reason than the one its case names.
  nlohmann::ordered_json Result = {
      {"team1", {{"file", SamplePlayer("idle")}, {"name", "idle"}, {"hash", std::string(64, 'a')}}},
      {"team2",
       {{"file", SamplePlayer("rusher")}, {"name", "rusher"}, {"hash", std::string(64, 'b')}}},
      {"army1", "4,1,2"},
      {"army2", "4,1,2"},
      {"map", "standard"},
      {"outcome", "finished"},
      {"winner", 2},
      {"rounds", 12},
      {"fault_team", 0},
      {"fault", nullptr},
      {"replay", nullptr},
      {"error", nullptr}};
  // Value is JSON text, so "7" becomes a number and not a string; text that is no JSON throws
  // here.
  Result[Field] = nlohmann::ordered_json::parse(Value);
  return Result.dump();
}

TEST(PlanImport, ImportRefusesFilesThatAreNoSoundResultsAndNamesEach) {
  struct TCase {
    const char* File;
    const char* Reason;
  };
  const TCase Cases[] = {
      {"folder.json", "it is a folder"},
      {"fifo.json", "it is no regular file"},
      {"huge-rounds.json", "\"rounds\" is no whole number from 0 to 1000"},
      {"negative-rounds.json", "\"rounds\" is no whole number from 0 to 1000"},
      {"winner.json", "\"winner\" is no whole number from 0 to 2"},
  };
  TScratchFolder Scratch;
  const std::filesystem::path Results = Scratch / "results";
  std::filesystem::create_directories(Results / "folder.json");
  // The FIFO has no writer: an import that opened it for reading in the usual blocking way would
  // hang here instead of failing.
  mkfifo((Results / "fifo.json").c_str(), 0600);
  // 1e300 is a sound JSON number that a double holds but no integer type does, so it has to be
  // refused before any conversion to an integer.
  std::ofstream(Results / "huge-rounds.json") << ResultWith("rounds", "1e300");
  std::ofstream(Results / "negative-rounds.json") << ResultWith("rounds", "-3");
  std::ofstream(Results / "winner.json") << ResultWith("winner", "7");
  const TChildResult Import = Tournament({"import", "--db", Scratch / "t.sqlite", Results});
  // Files refused by an import give status 1; a database or player that is refused outright gives
  // 2 in the other tests here.
  EXPECT_EQ(Import.ExitStatus, 1) << Import.Err;
  for (const TCase& Case : Cases) {
    // The text from the file's path to the end of its line is cut out, so the reason has to stand
    // on the same line as the file it belongs to. If no line feed follows, the count is huge and
    // substr stops at the end of the text.
    const size_t Line = Import.Err.find((Results / Case.File).string());
    ASSERT_NE(Line, std::string::npos) << Case.File << " is named: " << Import.Err;
    const std::string Said = Import.Err.substr(Line, Import.Err.find('\n', Line) - Line);
    EXPECT_NE(Said.find(Case.Reason), std::string::npos) << Case.File << ": " << Said;
  }
  EXPECT_TRUE(StoredMatches(Scratch / "t.sqlite").empty()) << "nothing was stored";
}

TEST(PlanImport, AForeignDatabaseIsRefusedBeforeAnythingIsWrittenToIt) {
  TScratchFolder Scratch;
  const std::filesystem::path Db = Scratch / "notes.sqlite";
  sqlite3* Notes = nullptr;
  ASSERT_EQ(sqlite3_open(Db.c_str(), &Notes), SQLITE_OK);
  // The table makes the file a real SQLite database with a schema of its own, so it can be opened
  // and only its contents tell that it is foreign.
  ASSERT_EQ(sqlite3_exec(Notes, "CREATE TABLE notes (text TEXT)", nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(Notes);
  const std::string Before = ReadFile(Db);
  // Both ways in are tried, playing a tournament and importing, since each opens the database for
  // writing.
  for (const std::vector<std::string>& Words :
       {std::vector<std::string>{"--db", Db, SamplePlayer("idle"), SamplePlayer("rusher")},
        std::vector<std::string>{"import", "--db", Db, Scratch.Path().string()}}) {
    const TChildResult Run = Tournament(Words);
    EXPECT_EQ(Run.ExitStatus, 2) << Run.Err;
    EXPECT_NE(Run.Err.find("is no tournament database"), std::string::npos) << Run.Err;
  }
  // Switching the journal to WAL changes the header of the database file, so comparing the bytes
  // would show that as well as any new table.
  EXPECT_EQ(ReadFile(Db), Before) << "the file is as it was";
  EXPECT_FALSE(std::filesystem::exists(Db.string() + "-wal")) << "and was not switched to WAL";
}

// The key the database keeps for its plans.
std::string StoredKey(const std::filesystem::path& Db) {
  // The calls are not checked one by one: without the table or a row the step yields no row and
  // the key stays empty, which PlayOneJob reports by its length.
  sqlite3* Handle = nullptr;
  sqlite3_open_v2(Db.c_str(), &Handle, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* Query = nullptr;
  sqlite3_prepare_v2(Handle, "SELECT key FROM signing_key", -1, &Query, nullptr);
  std::string Key;
  // The text belongs to the statement and is gone once that is finalized, so it is copied into Key
  // first.
  if (sqlite3_step(Query) == SQLITE_ROW)
    Key = reinterpret_cast<const char*>(sqlite3_column_text(Query, 0));
  sqlite3_finalize(Query);
  sqlite3_close(Handle);
  return Key;
}

// The first job of a plan of one small match each way between idle and rusher, played: its
// result file, signed with the key the plan handed to it.
struct TPlayedPlan {
  std::filesystem::path Db;
  // Holds exactly one result file once the job has been played.
  std::filesystem::path Results;
  std::string Key;
};

// Plans the matches, checks that the key is kept out of sight, and runs one job line. The checks
// are EXPECTs because a gtest ASSERT returns without a value and does not compile in a function
// that returns one; the caller therefore asserts on the key and the result file before using them.
TPlayedPlan PlayOneJob(const TScratchFolder& Scratch) {
  const TPlayedPlan Plan{Scratch / "t.sqlite", Scratch / "results", ""};
  // These armies differ from the "4,1,2" that the other-armies case below puts into a result,
  // which is what makes that case a match nobody planned.
  std::ofstream(Scratch / "armies.txt") << "1,0,0 1,0,0\n";
  const TChildResult Planned = Tournament(
      {"plan", "--db", Plan.Db, "--out", Scratch / "jobs.txt", "--results", Plan.Results,
       "--replays", Scratch / "replays", "--armies", Scratch / "armies.txt", "--turn-budget",
       "60000", "--setup-budget", "60000", SamplePlayer("idle"), SamplePlayer("rusher")});
  EXPECT_EQ(Planned.ExitStatus, 0) << Planned.Err;
  const std::string Key = StoredKey(Plan.Db);
  EXPECT_EQ(Key.size(), 64u) << "the database keeps a key of 256 bits";
  const std::string Jobs = ReadFile(Scratch / "jobs.txt");
  EXPECT_EQ(Jobs.find(Key), std::string::npos) << "the key is never in a job line";
  EXPECT_EQ(Planned.Err.find(Key), std::string::npos) << "nor shown";
  EXPECT_EQ(Planned.Out.find(Key), std::string::npos);
  const std::filesystem::path KeyFile = Scratch / "jobs.txt.key";
  struct stat Status {};
  EXPECT_EQ(stat(KeyFile.c_str(), &Status), 0);
  // The mask drops the file type and keeps the permission bits along with set-user-ID,
  // set-group-ID and sticky, so none of those may be set either.
  EXPECT_EQ(Status.st_mode & 07777, 0600u) << "the key file is its owner's alone";
  EXPECT_EQ(ReadFile(KeyFile), Key + "\n");
  // The first line goes to bash just as it stands in the jobs file, which also tests its quoting.
  // The other planned match stays unplayed.
  const TChildResult Job = RunChild({"/bin/bash", "-c", Jobs.substr(0, Jobs.find('\n'))});
  EXPECT_EQ(Job.ExitStatus, 0) << Job.Err;
  return {Plan.Db, Plan.Results, Key};
}

TEST(PlanImport, ImportTakesOnlyPlannedMatchesSignedByTheirJobAndNamesEachRefusal) {
  TScratchFolder Scratch;
  const TPlayedPlan Plan = PlayOneJob(Scratch);
  ASSERT_FALSE(Plan.Key.empty());
  std::vector<std::filesystem::path> Played;
  for (const auto& Entry : std::filesystem::directory_iterator(Plan.Results))
    Played.push_back(Entry.path());
  ASSERT_EQ(Played.size(), 1u);
  const nlohmann::json Genuine = nlohmann::json::parse(ReadFile(Played.front()));
  ASSERT_TRUE(Genuine.contains("signature"));

  // Signs the result as it stands, replacing the signature it carried. It takes a copy, so Genuine
  // keeps its own. Signing has to come last, as any field changed afterwards no longer fits the
  // signature.
  const auto Signed = [](nlohmann::json Result, const std::string& Key) {
    Result["signature"] = ResultSignature(Key, RecordFromJson(Result));
    return Result;
  };
  // Keeps the genuine signature: used alone it gives a result altered after signing, and inside
  // Signed one that is validly signed but says something that was not planned.
  const auto Changed = [&](const char* Field, const nlohmann::json& Value) {
    nlohmann::json Result = Genuine;
    Result[Field] = Value;
    return Result;
  };
  nlohmann::json MadeUp = Genuine;
  MadeUp["team1"]["name"] = "champion";
  MadeUp["team1"]["hash"] = std::string(64, 'c');
  // Both sides are now a known entrant with its right hash, so playing against itself is the only
  // thing wrong.
  nlohmann::json Itself = Genuine;
  Itself["team2"] = Itself["team1"];
  nlohmann::json Unsigned = Genuine;
  Unsigned.erase("signature");
  // The winner stays in place while the outcome says that nothing was played. The old signature no
  // longer fits either, yet the reason expected is the winner: the fields are checked before the
  // signature.
  nlohmann::json Unplayable = Changed("outcome", "error");
  // The changed values are derived from the genuine ones so that they differ whatever the match
  // brought: a winner of 1 becomes 2 and anything else becomes 1, and 12 rounds would become 13.
  const struct {
    const char* File;
    nlohmann::json Result;
    const char* Reason;
  } Cases[] = {
      // Signed with the plan's key, as a job of the plan that played something else would.
      {"made-up-entrant", Signed(MadeUp, Plan.Key), "is no entrant of the tournament"},
      {"itself", Signed(Itself, Plan.Key), "a player against itself"},
      {"other-map", Signed(Changed("map", "../../etc/passwd\n<b>"), Plan.Key), "was planned"},
      {"other-armies", Signed(Changed("army1", "4,1,2"), Plan.Key), "was planned"},
      {"other-replay", Signed(Changed("replay", "/etc/shadow"), Plan.Key),
       "the replay file '/etc/shadow' is not the one planned"},
      {"error-with-a-winner", Unplayable, "a match that could not be played has no winner"},
      // Changed after the job signed it, or signed by no job of this database's plans.
      {"winner", Changed("winner", Genuine["winner"] == 1 ? 2 : 1), "its signature is not"},
      {"rounds", Changed("rounds", Genuine["rounds"].get<int>() + 1), "its signature is not"},
      {"outcome", Changed("outcome", Genuine["outcome"] == "finished" ? "round_limit" : "finished"),
       "its signature is not"},
      {"other-key", Signed(Genuine, NewSigningKey()), "its signature is not"},
      {"unsigned", Unsigned, "it is not signed"},
  };
  // The altered files get a folder of their own, which leaves the genuine result alone for the
  // imports at the end.
  const std::filesystem::path Tampered = Scratch / "tampered";
  std::filesystem::create_directories(Tampered);
  for (const auto& Case : Cases)
    std::ofstream(Tampered / (std::string(Case.File) + ".json")) << Case.Result.dump();
  const TChildResult Import = Tournament({"import", "--db", Plan.Db, Tampered});
  EXPECT_EQ(Import.ExitStatus, 1) << Import.Err;
  for (const auto& Case : Cases) {
    // The quotes on both sides make the whole path match, not just the start of a longer one.
    const std::string Named = "'" + (Tampered / Case.File).string() + ".json'";
    const size_t Line = Import.Err.find(Named);
    ASSERT_NE(Line, std::string::npos) << Case.File << " is named: " << Import.Err;
    const std::string Said = Import.Err.substr(Line, Import.Err.find('\n', Line) - Line);
    EXPECT_NE(Said.find(Case.Reason), std::string::npos) << Case.File << ": " << Said;
  }
  EXPECT_EQ(Import.Err.find(Plan.Key), std::string::npos) << "the key is never shown";
  EXPECT_TRUE(StoredMatches(Plan.Db).empty()) << "nothing was stored";

  // The result is genuine and its signature is right for its own plan; a database without plans
  // still has to refuse it.
  const TChildResult Unplanned =
      Tournament({"import", "--db", Scratch / "other.sqlite", Plan.Results});
  EXPECT_EQ(Unplanned.ExitStatus, 1);
  EXPECT_NE(Unplanned.Err.find("the database planned no matches"), std::string::npos)
      << Unplanned.Err;
  EXPECT_TRUE(StoredMatches(Scratch / "other.sqlite").empty());

  // The genuine file comes last: it shows that the refusals above came from the changes made to
  // it, and that they did not use up the planned match.
  const TChildResult Real = Tournament({"import", "--db", Plan.Db, Plan.Results});
  EXPECT_EQ(Real.ExitStatus, 0) << Real.Err;
  EXPECT_NE(Real.Err.find("1 results stored, 0 already there, 0 files refused"), std::string::npos)
      << Real.Err;
}

// Rows of the database changed by hand into what no match leaves behind count for nobody.
TEST(PlanImport, TamperedRowsOfTheDatabaseCountForNobody) {
  TScratchFolder Scratch;
  const std::filesystem::path Db = Scratch / "t.sqlite";
  // The run leaves the matches with ids 1 and 2, and both are spoiled below. A further sound match
  // would show up in the count of 0.
  ASSERT_EQ(Tournament({"--db", Db, "--quiet", "--turn-budget", "60000", "--setup-budget", "60000",
                        SamplePlayer("idle"), SamplePlayer("rusher")})
                .ExitStatus,
            0);
  sqlite3* Handle = nullptr;
  ASSERT_EQ(sqlite3_open(Db.c_str(), &Handle), SQLITE_OK);
  // One row gets an unknown outcome, one a winner outside 0 to 2, and the added one is sound in
  // every field but has player 1 on both sides.
  for (const char* Sql :
       {"UPDATE matches SET outcome = 'xyz' WHERE id = 1",
        "UPDATE matches SET winner = 7 WHERE id = 2",
        "INSERT INTO matches (team1, team2, army1, army2, map, outcome, winner, rounds, "
        "fault_team) VALUES (1, 1, '4,1,2', '4,1,2', 'standard', 'finished', 1, 10, 0)"})
    EXPECT_EQ(sqlite3_exec(Handle, Sql, nullptr, nullptr, nullptr), SQLITE_OK) << Sql;
  sqlite3_close(Handle);
  const TChildResult Standings = Tournament({"standings", "--db", Db, "--json"});
  ASSERT_EQ(Standings.ExitStatus, 0) << Standings.Err;
  const nlohmann::json Json = nlohmann::json::parse(Standings.Out);
  EXPECT_EQ(Json.at("matches"), 0) << Json.dump();
  for (const nlohmann::json& Player : Json.at("players")) {
    EXPECT_EQ(Player.at("played"), 0) << Player.dump();
    // A winner of 7 is neither team, so code that took everything but 1 and 2 for a draw would
    // count it here.
    EXPECT_EQ(Player.at("drawn"), 0) << Player.dump();
  }
}

}  // namespace
