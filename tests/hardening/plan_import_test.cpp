// Plans and imports: a path that a shell line cannot carry is refused by the plan, and import
// reads only regular result files whose every field is sound, naming each file it refused.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <fstream>

#include "tests/tournament/uTournamentFixture.h"

namespace {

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
  mkfifo((Results / "fifo.json").c_str(), 0600);
  std::ofstream(Results / "huge-rounds.json") << ResultWith("rounds", "1e300");
  std::ofstream(Results / "negative-rounds.json") << ResultWith("rounds", "-3");
  std::ofstream(Results / "winner.json") << ResultWith("winner", "7");
  const TChildResult Import = Tournament({"import", "--db", Scratch / "t.sqlite", Results});
  EXPECT_EQ(Import.ExitStatus, 1) << Import.Err;
  for (const TCase& Case : Cases) {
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
  ASSERT_EQ(sqlite3_exec(Notes, "CREATE TABLE notes (text TEXT)", nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(Notes);
  const std::string Before = ReadFile(Db);
  for (const std::vector<std::string>& Words :
       {std::vector<std::string>{"--db", Db, SamplePlayer("idle"), SamplePlayer("rusher")},
        std::vector<std::string>{"import", "--db", Db, Scratch.Path().string()}}) {
    const TChildResult Run = Tournament(Words);
    EXPECT_EQ(Run.ExitStatus, 2) << Run.Err;
    EXPECT_NE(Run.Err.find("is no tournament database"), std::string::npos) << Run.Err;
  }
  EXPECT_EQ(ReadFile(Db), Before) << "the file is as it was";
  EXPECT_FALSE(std::filesystem::exists(Db.string() + "-wal")) << "and was not switched to WAL";
}

}  // namespace
