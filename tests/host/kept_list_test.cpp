// A list lent to a team only ever holds that team's units: a player that keeps the list of its
// own units from placement finds in it, at every later call, exactly the units it is lent for
// its turns, never the other team's.
#include <gtest/gtest.h>

#include "tests/host/uTestArena.h"
#include "tests/model/model_test_support.h"

namespace {

struct TKeeperCase {
  const char* Name;
  TArmyCounts Counts;
  int32_t Rounds;
};
using test_support::PrintTo;

class KeptList : public ::testing::TestWithParam<TKeeperCase> {};

TEST_P(KeptList, HoldsOnlyTheTeamsOwnUnits) {
  const TKeeperCase& Case = GetParam();
  TArena Arena;
  TPlayerFolder Folder;
  std::vector<TDLLInfo> Table;
  LoadDllFiles(
      Table,
      {Folder.Add(TestPlayer("tp_keeper"), "0.dll"), Folder.Add(TestPlayer("tp_keeper"), "1.dll")},
      {});
  ASSERT_EQ(Table.size(), 2u);
  EXPECT_EQ(PlayRows(Arena, Case.Counts, Table).Rounds, Case.Rounds);
  for (size_t Row = 0; Row < 2; ++Row) {
    const std::string Size = std::to_string(
        Row == 0
            ? std::stoi(Case.Counts[0]) + std::stoi(Case.Counts[1]) + std::stoi(Case.Counts[2])
            : std::stoi(Case.Counts[3]) + std::stoi(Case.Counts[4]) + std::stoi(Case.Counts[5]));
    const std::vector<std::string> Lines = LogLines(PlayerLog(Table[Row], "KeeperLog"));
    ASSERT_EQ(Lines.size(), size_t(Case.Rounds) + 2) << "placement, every turn and the end";
    EXPECT_EQ(Lines.front(), "place kept=" + Size + " foreign=0 as-lent=1");
    for (size_t Line = 1; Line + 1 < Lines.size(); ++Line)
      ASSERT_EQ(Lines[Line], "turn kept=" + Size + " foreign=0 as-lent=1") << "turn " << Line;
    EXPECT_EQ(Lines.back(), "finalize kept=" + Size + " foreign=0");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Armies, KeptList,
    ::testing::Values(TKeeperCase{"EqualArmies", {"4", "1", "2", "4", "1", "2"}, RoundLimit},
                      TKeeperCase{"UnequalArmies", {"1", "0", "0", "5", "2", "1"}, RoundLimit},
                      TKeeperCase{"EmptyTeamTwo", {"2", "0", "0", "0", "0", "0"}, 1}),
    [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
