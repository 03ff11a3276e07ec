// The contract with players, seen from inside a real player: what it is told during placement
// and during its turns, what "GetUnits" lends it, and how the fog of war masks enemies.
#include <gtest/gtest.h>

#include "tests/host/uTestArena.h"

namespace {

TEST(Contract, TheProbeSeesWhatThePlayerHeaderPromises) {
  TArena Arena;
  TPlayerFolder Folder;
  std::vector<TDLLInfo> Table;
  LoadDllFiles(Table,
               {Folder.Add(TestPlayer("tp_probe"), "probe.dll"),
                Folder.Add(TestPlayer("tp_full"), "target.dll")},
               {});
  ASSERT_EQ(Table.size(), 2u);
  PlayRows(Arena, {"0", "1", "0", "1", "0", "0"}, Table);
  EXPECT_EQ(PlayerLog(Table[0], "ProbeLog"),
            // Placement: no team has the turn, so the lists are empty and the unit is masked.
            "place team=1 lists=0,0\n"
            "masked -1,-1 -1 0 movepoints=-1\n"
            "true team=1 health=9 kind=2 placed=0\n"
            "move=0 place=1 again=0 placed=1\n"
            // From (3, 1) the soldier on (7, 0) is out of the tank's sight.
            "turn 1 at 3,1 enemies=0\n"
            "turn 2 at 5,1 enemies=1\n"
            // The enemy answers truly while seen, and refuses every command.
            "seen 7,0 6 1 movepoints=-1 move=0 shoot=0\n"
            "getunits own=1 enemies=1 field=1\n"
            // Out of sight again: gone from the list, still readable until the turn ends.
            "back at 4,1 enemies=0 kept 7,0 6 1\n"
            "turn 3 kept -1,-1 -1 0\n");
}

TEST(Contract, DuringFinalizeTheLastTurnsViewStillHolds) {
  TArena Arena;
  TPlayerFolder Folder;
  std::vector<TDLLInfo> Table;
  LoadDllFiles(Table,
               {Folder.Add(TestPlayer("tp_final_view"), "one.dll"),
                Folder.Add(TestPlayer("tp_final_view"), "two.dll")},
               {});
  ASSERT_EQ(Table.size(), 2u);
  // The soldiers meet on row 0 at (3, 0) and (5, 0), see each other and never fire.
  const TMatchResult Result = PlayRows(Arena, {"1", "0", "0", "1", "0", "0"}, Table);
  ASSERT_EQ(Result.Rounds, RoundLimit);
  // No turn begins after team 2's last one: both libraries are lent team 2's lists, and team 1's
  // soldier, which team 2 saw, still answers its cell.
  const std::string View = "own team 2 at (5, 0); enemies 1, the first at (3, 0)\n";
  EXPECT_EQ(PlayerLog(Table[0]), View);
  EXPECT_EQ(PlayerLog(Table[1]), View);
}

}  // namespace
