// tactician's record over every equal-army composition with 0 to 4 soldiers, 0 to 2 tanks and 0
// to 2 artillery pieces (one unit at least), playing each side: it must clearly beat rusher and
// never lose to idle. The matches run in this process, without the pause.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/uLoader.h"
#include "host/uMatchDriver.h"
#include "model/uWarField.h"
#include "rules/uUnitManager.h"

namespace {

struct TRecord {
  int32_t Wins = 0, Losses = 0, Draws = 0;
};

TDLLInfo LoadPlayer(const std::string& Name) {
  std::vector<TDLLInfo> Table;
  LoadDllFiles(Table, {std::filesystem::path(ARENA_PLAYERS_DIR) / (Name + ".dll")}, {});
  // LoadDllFiles fills Table with a row for a loaded player; any count but one stops the test
  // here, before a match is played with a missing player.
  if (Table.size() != 1) throw std::runtime_error("cannot load " + Name);
  return Table[0];
}

// The only team with living units after the match, else 0.
int32_t Winner(const TUnitManager& Manager) {
  // Stays 0 when nobody is alive, so mutual destruction and two surviving teams both come out as
  // 0, which the caller counts as a draw.
  int32_t Winner = 0;
  for (const auto& Unit : Manager.GetUnitsList()) {
    if (Unit->IsDead()) continue;
    if (Winner != 0 && Winner != Unit->Team()) return 0;
    Winner = Unit->Team();
  }
  return Winner;
}

TRecord PlayAllCompositions(const TDLLInfo& Tactician, const TDLLInfo& Opponent) {
  TRecord Record;
  for (int Soldiers = 0; Soldiers <= 4; ++Soldiers)
    for (int Tanks = 0; Tanks <= 2; ++Tanks)
      for (int Artillery = 0; Artillery <= 2; ++Artillery) {
        // Leaves 5 * 3 * 3 - 1 = 44 compositions, each played from both sides: the 88 matches the
        // test expects.
        if (Soldiers + Tanks + Artillery == 0) continue;
        const std::string S = std::to_string(Soldiers), T = std::to_string(Tanks),
                          A = std::to_string(Artillery);
        for (const int32_t Side : {1, 2}) {
          auto* Field = new TWarField(8, 8);
          LayStandardMap(*Field);
          auto* Manager = new TUnitManager(Field);
          TMatchHooks Hooks;
          Hooks.Pause = nullptr;
          // The order of the rows decides the teams: the first row plays team 1, the second team
          // 2, so Side is always tactician's team number.
          const std::vector<TDLLInfo> Rows =
              Side == 1 ? std::vector{Tactician, Opponent} : std::vector{Opponent, Tactician};
          // Both teams get the same three counts, soldiers, tanks and artillery, team 1's first.
          PlayMatch(*Manager, {S, T, A, S, T, A}, Rows, Hooks);
          // The conditional below selects one counter and increments it. With Side 2, a result of
          // 2 is a win, 0 a draw and 1 a loss.
          const int32_t Won = Winner(*Manager);
          (Won == Side ? Record.Wins : Won == 0 ? Record.Draws : Record.Losses)++;
        }
      }
  return Record;
}

TEST(Tactician, ClearlyBeatsRusherAndNeverLosesToIdle) {
  const TDLLInfo Tactician = LoadPlayer("tactician");
  const TRecord AgainstRusher = PlayAllCompositions(Tactician, LoadPlayer("rusher"));
  const TRecord AgainstIdle = PlayAllCompositions(Tactician, LoadPlayer("idle"));
  const auto Text = [](const TRecord& R) {
    return std::to_string(R.Wins) + " won, " + std::to_string(R.Losses) + " lost, " +
           std::to_string(R.Draws) + " drawn";
  };
  EXPECT_EQ(AgainstRusher.Wins + AgainstRusher.Losses + AgainstRusher.Draws, 88);
  // Draws count for neither side, and exactly twice is not enough: with 20 losses, 40 wins fail
  // and 41 pass.
  EXPECT_GT(AgainstRusher.Wins, 2 * AgainstRusher.Losses)
      << "against rusher: " << Text(AgainstRusher);
  EXPECT_EQ(AgainstIdle.Losses, 0) << "against idle: " << Text(AgainstIdle);
  std::cout << "against rusher: " << Text(AgainstRusher) << "\nagainst idle: " << Text(AgainstIdle)
            << "\n";
}

}  // namespace
