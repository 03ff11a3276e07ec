// The match driver with real player libraries: the order of the steps, the end of the rounds,
// placement that fails, rows beyond the second and missing ones, and the count texts.
#include <gtest/gtest.h>

#include "model/uArmy.h"
#include "rules/uUnitManager.h"
#include "tests/host/uTestArena.h"

namespace {

// Loads the given test players, in this order, from copies of their own.
class TRows {
 public:
  // Each player is copied under its index as "0.dll", "1.dll" and so on. The dynamic linker hands
  // out one shared instance when the same file is opened twice, so without copies two rows of
  // "tp_full" would share their globals and their log.
  explicit TRows(const std::vector<std::string>& Players) {
    std::vector<std::filesystem::path> Files;
    for (size_t I = 0; I < Players.size(); ++I)
      Files.push_back(FFolder.Add(TestPlayer(Players[I]), std::to_string(I) + ".dll"));
    LoadDllFiles(Table, Files, {});
  }
  // Bounds-checked: asking for a row that was not loaded throws.
  std::string Log(size_t Row) const { return PlayerLog(Table.at(Row)); }

  std::vector<TDLLInfo> Table;

 private:
  TPlayerFolder FFolder;
};

// Counts are texts in the order soldiers, tanks, artillery, first for team 1 and then for team 2.
const TArmyCounts OneSoldierEach = {"1", "0", "0", "1", "0", "0"};

// Counts roster entries whatever their state, so unplaced units are included; each comparison adds
// 0 or 1.
int32_t CountUnits(const TUnitManager& Manager, int32_t Team) {
  int32_t Count = 0;
  for (const auto& Unit : Manager.GetUnitsList())
    Count += Unit->Team() == Team;
  return Count;
}

// No pause, and a load of the players that only notes it was asked for.
TMatchHooks NotingTheLoad(bool& Loaded) {
  TMatchHooks Hooks;
  Hooks.Pause = nullptr;
  // Captures the caller's flag by reference, so the flag must outlive the hooks.
  Hooks.LoadPlayers = [&Loaded] { Loaded = true; };
  return Hooks;
}

TEST(MatchDriver, AnEmptyTeamTwoEndsAfterOneRound) {
  TArena Arena;
  TRows Rows({"tp_full", "tp_full"});
  const TMatchResult Result = PlayRows(Arena, {"4", "1", "2", "0", "0", "0"}, Rows.Table);
  EXPECT_EQ(Result.Outcome, TMatchOutcome::Finished);
  EXPECT_EQ(Result.Rounds, 1);
  EXPECT_EQ(Result.Caption, "1 ходов");
  // Team 2's player goes through every step although it has no units: it is asked to place none
  // and still gets its turn in the only round.
  EXPECT_EQ(Rows.Log(1),
            "Initialize\nPlaceUnits team=2 units=0\nProceed2 units=0 alive=0 "
            "enemies=0\nFinalize\n");
}

TEST(MatchDriver, ArmiesThatNeverMeetPlayTheRoundLimit) {
  TArena Arena;
  TRows Rows({"tp_full", "tp_full"});
  const TMatchResult Result = PlayRows(Arena, {"4", "1", "2", "4", "1", "2"}, Rows.Table);
  EXPECT_EQ(Result.Outcome, TMatchOutcome::RoundLimit);
  EXPECT_EQ(Result.Rounds, RoundLimit);
  EXPECT_EQ(Result.Caption, "1000 ходов");
  for (size_t Row = 0; Row < 2; ++Row) {
    const std::vector<std::string> Lines = LogLines(Rows.Log(Row));
    // The three extra lines are Initialize, PlaceUnits and Finalize around one Proceed2 for each
    // round, 1003 in all for 1000 rounds.
    ASSERT_EQ(Lines.size(), size_t(RoundLimit) + 3);
    EXPECT_EQ(Lines.front(), "Initialize");
    EXPECT_EQ(Lines[1], "PlaceUnits team=" + std::to_string(Row + 1) + " units=7");
    EXPECT_EQ(CountLines(Rows.Log(Row), "Proceed2 units=7 alive=7"), RoundLimit);
    EXPECT_EQ(Lines.back(), "Finalize");
  }
}

TEST(MatchDriver, TheRoundInWhichATeamFallsIsPlayedOut) {
  TArena Arena;
  TPlayerFolder Folder;
  std::vector<TDLLInfo> Table;
  LoadDllFiles(Table, {SamplePlayer("rusher"), Folder.Add(TestPlayer("tp_full"), "victim.dll")},
               {});
  const TMatchResult Result = PlayRows(Arena, {"0", "1", "0", "1", "0", "0"}, Table);
  EXPECT_EQ(Result.Outcome, TMatchOutcome::Finished);
  // The victim never moves, so it can only fall during row 0's turn; it still gets that round.
  const std::vector<std::string> Turns = LogLines(PlayerLog(Table[1]));
  const int32_t VictimTurns = CountLines(PlayerLog(Table[1]), "Proceed2");
  // Equal counts mean the victim had a turn in every round, including the one in which it fell.
  EXPECT_EQ(VictimTurns, Result.Rounds);
  EXPECT_GT(Result.Rounds, 1);
  // Keeps the subtractions below from wrapping around: the lines at size - 2 and size - 3 are read
  // next.
  ASSERT_GE(Turns.size(), 4u);
  EXPECT_EQ(Turns.back(), "Finalize");
  // The last turn comes just before Finalize. The fallen soldier is still in the list, hence
  // units=1 with alive=0; one turn earlier it was alive.
  EXPECT_TRUE(Turns[Turns.size() - 2].starts_with("Proceed2 units=1 alive=0")) << Turns.back();
  EXPECT_TRUE(Turns[Turns.size() - 3].starts_with("Proceed2 units=1 alive=1"));
}

TEST(MatchDriver, NoRoomOnTheEdgeEndsTheMatchBeforeTheFirstRound) {
  TArena Arena;
  TRows Rows({"tp_full", "tp_full"});
  TMatchHooks Hooks;
  int32_t Pauses = 0;
  Hooks.Pause = [&](std::chrono::milliseconds) { ++Pauses; };
  const TMatchResult Result =
      PlayMatch(*Arena.Manager, {"9", "0", "0", "1", "0", "0"}, Rows.Table, Hooks);
  EXPECT_EQ(Result.Outcome, TMatchOutcome::PlacementFailed);
  EXPECT_EQ(Result.Rounds, 0);
  EXPECT_EQ(Result.Caption, "");
  EXPECT_EQ(Pauses, 0);
  // Both players were initialized and asked to place their units before the match was given up,
  // and neither log has a Proceed2 or a Finalize.
  EXPECT_EQ(Rows.Log(0), "Initialize\nPlaceUnits team=1 units=9\n");
  EXPECT_EQ(Rows.Log(1), "Initialize\nPlaceUnits team=2 units=1\n");
}

TEST(MatchDriver, PausesOnceAfterPlacementBeforeTheFirstTurn) {
  TArena Arena;
  TRows Rows({"tp_full", "tp_full"});
  TMatchHooks Hooks;
  std::vector<std::string> Seen;
  // The hook takes down the state at the moment of the pause: one action record for the one unit,
  // and a log that stops at PlaceUnits. Read after the match, both could hold more.
  Hooks.Pause = [&](std::chrono::milliseconds Duration) {
    Seen.push_back(std::to_string(Duration.count()) + " ms after " +
                   std::to_string(Arena.Manager->ActionsList().Count()) + " records, " +
                   Rows.Log(0));
  };
  PlayMatch(*Arena.Manager, {"1", "0", "0", "0", "0", "0"}, Rows.Table, Hooks);
  // Comparing the whole vector also proves that there was exactly one pause.
  EXPECT_EQ(Seen, std::vector<std::string>{
                      "1000 ms after 1 records, Initialize\nPlaceUnits team=1 units=1\n"});
}

TEST(MatchDriver, AThirdLibraryOnlyTakesTurnsForTeamThree) {
  TArena Arena;
  TRows Rows({"tp_full", "tp_full", "tp_full"});
  const TMatchResult Result = PlayRows(Arena, {"1", "0", "0", "1", "0", "0"}, Rows.Table);
  EXPECT_EQ(Result.Rounds, RoundLimit);
  EXPECT_EQ(CountLines(Rows.Log(2), "Proceed2 units=0 alive=0 enemies=0"), RoundLimit);
  // As many lines as there are rounds, all of them Proceed2, leaves no room for Initialize,
  // PlaceUnits or Finalize in the third log.
  EXPECT_EQ(LogLines(Rows.Log(2)).size(), size_t(RoundLimit));
  EXPECT_EQ(CountLines(Rows.Log(1), "Finalize"), 1);
}

TEST(MatchDriver, ATeamWithoutAPlayerIsPlacedAndNeverHasATurn) {
  for (size_t RowCount : {0u, 1u}) {
    SCOPED_TRACE(RowCount);
    TArena Arena;
    // The parentheses matter: they ask for RowCount copies of the name, so the first pass loads no
    // player and the second only team 1's.
    TRows Rows(std::vector<std::string>(RowCount, "tp_full"));
    const TMatchResult Result = PlayRows(Arena, OneSoldierEach, Rows.Table);
    EXPECT_EQ(Result.Outcome, TMatchOutcome::RoundLimit);
    // Covers both teams, so a unit whose team has no library must have been placed as well.
    for (const auto& Unit : Arena.Manager->GetUnitsList())
      EXPECT_TRUE(Unit->IsPlaced());
    if (RowCount == 1) {
      EXPECT_EQ(CountLines(Rows.Log(0), "Proceed2"), RoundLimit);
    }
  }
}

TEST(MatchDriver, ARowWithoutPlaceUnitsHasItsArmyPlacedByTheHost) {
  TArena Arena;
  TRows Rows({"tp_full", "tp_no_place"});
  // Team 1 is empty, so the match ends after one round and the log below has a single Proceed2.
  PlayRows(Arena, {"0", "0", "0", "2", "0", "0"}, Rows.Table);
  std::vector<TPoint> Cells;
  for (const auto& Unit : Arena.Manager->GetUnitsList())
    Cells.push_back(Unit->Coordinate());
  // The host fills team 2's edge column 7 from row 0 downwards, in roster order.
  EXPECT_EQ(Cells, (std::vector<TPoint>{{7, 0}, {7, 1}}));
  EXPECT_EQ(Rows.Log(1), "Initialize\nProceed2 units=2 alive=2 enemies=0\nFinalize\n");
}

TEST(MatchDriver, AnErrorInsideAPlayerPassesThroughAndEndsTheMatch) {
  TArena Arena;
  TRows Rows({"tp_thrower", "tp_full"});
  try {
    PlayRows(Arena, OneSoldierEach, Rows.Table);
    // Reached only if nothing was thrown.
    ADD_FAILURE() << "the player's error was swallowed";
  } catch (const std::runtime_error& Error) {
    EXPECT_STREQ(Error.what(), "the thrower gives up");
  }
  // The second player had placed its unit but had no turn and no Finalize: the error ended the
  // match during the first round, before team 2's turn.
  EXPECT_EQ(Rows.Log(1), "Initialize\nPlaceUnits team=2 units=1\n");
}

TEST(MatchDriver, CountsAddUnitsOfTheirKindAndTeam) {
  struct TCase {
    TArmyCounts Counts;
    std::vector<std::pair<TWarUnitType, int32_t>> Roster;
  };
  // Units join the roster in the order of the counts. The second case covers the texts accepted as
  // numbers: "-3" adds nothing, " 2 " may have spaces around it and "+1" may carry its sign.
  const TCase Cases[] = {
      {{"1", "1", "1", "0", "0", "1"},
       {{utSoldier, 1}, {utTank, 1}, {utArtillery, 1}, {utArtillery, 2}}},
      {{"-3", " 2 ", "0", "+1", "0", "0"}, {{utTank, 1}, {utTank, 1}, {utSoldier, 2}}},
  };
  for (const TCase& Case : Cases) {
    TArena Arena;
    PlayRows(Arena, Case.Counts, {});
    std::vector<std::pair<TWarUnitType, int32_t>> Roster;
    for (const auto& Unit : Arena.Manager->GetUnitsList())
      Roster.emplace_back(Unit->UnitType(), Unit->Team());
    EXPECT_EQ(Roster, Case.Roster) << Case.Counts[0] << " " << Case.Counts[1];
  }
}

TEST(MatchDriver, ACountThatIsNoNumberStopsBeforeAnyPlayerIsLoaded) {
  TArena Arena;
  bool Loaded = false;
  const TMatchHooks Hooks = NotingTheLoad(Loaded);
  try {
    PlayMatch(*Arena.Manager, {"1", "2", "abc", "1", "1", "1"}, {}, Hooks);
    ADD_FAILURE() << "abc was taken for a number";
  } catch (const EConvertError& Error) {
    EXPECT_STREQ(Error.what(), "'abc' is not a valid integer value");
  }
  EXPECT_FALSE(Loaded);
  // Counts are read and applied one at a time: "1" and "2" had already added three units when
  // "abc" stopped the driver, so nothing was added for team 2.
  EXPECT_EQ(CountUnits(*Arena.Manager, 1), 3);
  EXPECT_EQ(CountUnits(*Arena.Manager, 2), 0);
}

TEST(MatchDriver, ACountAboveTheFieldsCellsIsRefusedWhereATextThatIsNoNumberIs) {
  struct TCase {
    TArmyCounts Counts;
    int32_t UnitsLeft;  // in the roster once the driver has stopped
  };
  // The refused count stands first, fourth and last, and the units left are the sum of the counts
  // before it: none, 1 + 2 + 1 = 4, and 4 + 1 + 2 + 4 + 1 = 12. The last text also shows that
  // spaces and a sign do not hide a number that is too large.
  const TCase Cases[] = {
      {{"65", "0", "0", "1", "1", "1"}, 0},
      {{"1", "2", "1", "2147483647", "1", "1"}, 4},
      {{"4", "1", "2", "4", "1", " +20000000 "}, 12},
  };
  for (const TCase& Case : Cases) {
    TArena Arena;
    bool Loaded = false;
    const TMatchHooks Hooks = NotingTheLoad(Loaded);
    try {
      PlayMatch(*Arena.Manager, Case.Counts, {}, Hooks);
      ADD_FAILURE() << "a count above 64 was played";
    } catch (const EArmyCountError& Error) {
      EXPECT_NE(std::string(Error.what()).find("too many units"), std::string::npos)
          << Error.what();
    }
    EXPECT_FALSE(Loaded) << "no player is loaded";
    EXPECT_EQ(Arena.Manager->GetUnitsList().Count(), Case.UnitsLeft)
        << "the units of the earlier counts stay";
  }
}

TEST(MatchDriver, ACountOfSixtyFourStillFailsAtPlacement) {
  TArena Arena;
  // The largest count that is accepted, one below the refused 65. All 64 units enter the roster,
  // and the match fails only when they have to be placed, as a result and not as an exception.
  const TMatchResult Result = PlayRows(Arena, {"64", "0", "0", "0", "0", "1"}, {});
  EXPECT_EQ(Result.Outcome, TMatchOutcome::PlacementFailed);
  EXPECT_EQ(CountUnits(*Arena.Manager, 1), 64);
}

}  // namespace
