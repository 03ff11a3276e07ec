// tactician's record, playing each side of every equal-army composition of a set: on the standard
// map it must clearly beat rusher and never lose to idle, and on every bundled map it must win
// more than it loses against rusher. The matches run in this process, without the pause.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "maps/uMapFile.h"
#include "maps/uStandardMap.h"
#include "match/uLoader.h"
#include "match/uMatchDriver.h"
#include "model/uWarField.h"
#include "rules/uUnitManager.h"

namespace {

struct TRecord {
  int32_t Wins = 0, Losses = 0, Draws = 0;
};

TDLLInfo LoadPlayer(const std::string& Name) {
  std::vector<TDLLInfo> Table;
  LoadDllFiles(Table, {std::filesystem::path(ARENA_PLAYERS_DIR) / (Name + ".dll")}, {});
  if (Table.size() != 1) throw std::runtime_error("cannot load " + Name);
  return Table[0];
}

// The only team with living units after the match, else 0.
int32_t Winner(const TUnitManager& Manager) {
  int32_t Winner = 0;
  for (const auto& Unit : Manager.GetUnitsList()) {
    if (Unit->IsDead()) continue;
    if (Winner != 0 && Winner != Unit->Team()) return 0;
    Winner = Unit->Team();
  }
  return Winner;
}

struct TArmySet {
  int32_t MaxSoldiers;
  int32_t MinUnits, MaxUnits;
};

// 0 to 4 soldiers, 0 to 2 tanks and 0 to 2 artillery pieces, one unit at least.
constexpr TArmySet SmallArmies = {4, 1, 8};
// 0 to 5 soldiers, 0 to 2 tanks and 0 to 2 artillery pieces, 2 to 8 units: a whole edge column.
constexpr TArmySet SymmetricArmies = {5, 2, 8};

// Map none: the standard map.
TRecord PlayAllCompositions(const TDLLInfo& Tactician, const TDLLInfo& Opponent,
                            const TArmySet& Armies, const TMap* Map = nullptr) {
  TRecord Record;
  for (int Soldiers = 0; Soldiers <= Armies.MaxSoldiers; ++Soldiers)
    for (int Tanks = 0; Tanks <= 2; ++Tanks)
      for (int Artillery = 0; Artillery <= 2; ++Artillery) {
        const int Units = Soldiers + Tanks + Artillery;
        if (Units < Armies.MinUnits || Units > Armies.MaxUnits) continue;
        const std::string S = std::to_string(Soldiers), T = std::to_string(Tanks),
                          A = std::to_string(Artillery);
        for (const int32_t Side : {1, 2}) {
          auto* Field = new TWarField(8, 8);
          if (Map)
            LayMap(*Field, *Map);
          else
            LayStandardMap(*Field);
          auto* Manager = new TUnitManager(Field);
          TMatchHooks Hooks;
          Hooks.Pause = nullptr;
          const std::vector<TDLLInfo> Rows =
              Side == 1 ? std::vector{Tactician, Opponent} : std::vector{Opponent, Tactician};
          PlayMatch(*Manager, {S, T, A, S, T, A}, Rows, Hooks);
          const int32_t Won = Winner(*Manager);
          (Won == Side ? Record.Wins : Won == 0 ? Record.Draws : Record.Losses)++;
        }
      }
  return Record;
}

std::string Text(const TRecord& R) {
  return std::to_string(R.Wins) + " won, " + std::to_string(R.Losses) + " lost, " +
         std::to_string(R.Draws) + " drawn";
}

TEST(Tactician, ClearlyBeatsRusherAndNeverLosesToIdle) {
  const TDLLInfo Tactician = LoadPlayer("tactician");
  const TRecord AgainstRusher = PlayAllCompositions(Tactician, LoadPlayer("rusher"), SmallArmies);
  const TRecord AgainstIdle = PlayAllCompositions(Tactician, LoadPlayer("idle"), SmallArmies);
  EXPECT_EQ(AgainstRusher.Wins + AgainstRusher.Losses + AgainstRusher.Draws, 88);
  EXPECT_GT(AgainstRusher.Wins, 2 * AgainstRusher.Losses)
      << "against rusher: " << Text(AgainstRusher);
  EXPECT_EQ(AgainstIdle.Losses, 0) << "against idle: " << Text(AgainstIdle);
  std::cout << "against rusher: " << Text(AgainstRusher) << "\nagainst idle: " << Text(AgainstIdle)
            << "\n";
}

// Plays each map's matches in a child process of its own, all maps at once, so that the record
// stays quick under the sanitizers. A child inherits the loaded players and gives back only its
// record.
std::vector<TRecord> PlayOnEachMap(const std::vector<TMap>& Maps, const TDLLInfo& Tactician,
                                   const TDLLInfo& Opponent) {
  std::vector<std::pair<pid_t, int>> Children;
  for (const TMap& Map : Maps) {
    int Pipe[2];
    if (pipe(Pipe) != 0) throw std::runtime_error("no pipe");
    const pid_t Child = fork();
    if (Child == 0) {
      close(Pipe[0]);
      const TRecord Record = PlayAllCompositions(Tactician, Opponent, SymmetricArmies, &Map);
      const bool Written = write(Pipe[1], &Record, sizeof Record) == ssize_t(sizeof Record);
      _exit(Written ? 0 : 1);
    }
    close(Pipe[1]);
    if (Child < 0) throw std::runtime_error("no child process");
    Children.emplace_back(Child, Pipe[0]);
  }
  std::vector<TRecord> Records;
  for (const auto& [Child, Pipe] : Children) {
    TRecord Record;
    const bool Read = read(Pipe, &Record, sizeof Record) == ssize_t(sizeof Record);
    close(Pipe);
    int Status = 0;
    waitpid(Child, &Status, 0);
    if (!Read || !WIFEXITED(Status) || WEXITSTATUS(Status) != 0)
      throw std::runtime_error("a child process playing a map failed");
    Records.push_back(Record);
  }
  return Records;
}

TEST(Tactician, WinsMoreThanItLosesAgainstRusherOnEveryBundledMap) {
  std::vector<std::filesystem::path> Paths;
  for (const auto& Entry : std::filesystem::directory_iterator(ARENA_MAPS_DIR))
    if (Entry.path().extension() == ".map") Paths.push_back(Entry.path());
  std::sort(Paths.begin(), Paths.end());
  ASSERT_FALSE(Paths.empty());
  std::vector<TMap> Maps;
  for (const auto& Path : Paths)
    Maps.push_back(ReadMapFile(Path));
  const std::vector<TRecord> Records =
      PlayOnEachMap(Maps, LoadPlayer("tactician"), LoadPlayer("rusher"));
  for (size_t I = 0; I < Maps.size(); ++I) {
    const TRecord& Record = Records[I];
    EXPECT_EQ(Record.Wins + Record.Losses + Record.Draws, 98) << Maps[I].Name;
    EXPECT_GT(Record.Wins, Record.Losses)
        << "against rusher on " << Maps[I].Name << ": " << Text(Record);
    std::cout << Maps[I].Name << ": " << Text(Record) << "\n";
  }
}

}  // namespace
