// Adding units to the roster, finding them by cell, and putting them on their team's edge one
// at a time or all at once.
#include <vector>

#include "tests/rules/rules_test_support.h"

namespace {

using test_support::PrintTo;

struct TPlaceCase {
  const char* Name;
  int32_t Team;
  TPoint Cell;
  bool Accepted;
};

class PlacementRule : public RulesTest, public ::testing::WithParamInterface<TPlaceCase> {};

TEST_P(PlacementRule, AcceptsOnlyOpenCellsOfTheTeamsEdge) {
  const TPlaceCase& Case = GetParam();
  IInternalWarUnit& Soldier = AddUnplaced(utSoldier, Case.Team);
  Manager.SetTeamTurn(0);
  EXPECT_EQ(Soldier.Place(Case.Cell), Case.Accepted);
  EXPECT_EQ(Soldier.IsPlaced(), Case.Accepted);
  const std::vector<TRecordSpec> Logged = RecordsFrom(0);
  if (Case.Accepted) {
    EXPECT_EQ(Soldier.Coordinate(), Case.Cell);
    EXPECT_EQ(Manager.GetUnitByCoord(Case.Cell), &Soldier);
    const std::vector<TRecordSpec> Expected = {{atAdd, Case.Cell, Case.Cell, 0, 6}};
    EXPECT_EQ(Logged, Expected) << "a placement logs one arrival with the unit's full health";
  } else {
    EXPECT_EQ(Soldier.Coordinate(), (TPoint{-1, -1})) << "a refused unit stays unplaced";
    EXPECT_TRUE(Logged.empty()) << "a refused placement logs nothing";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cells, PlacementRule,
    ::testing::Values(TPlaceCase{"TeamOneOnItsEdge", 1, {0, 5}, true},
                      TPlaceCase{"TeamOneOffItsEdge", 1, {1, 5}, false},
                      TPlaceCase{"TeamOneOnTheOtherEdge", 1, {7, 5}, false},
                      TPlaceCase{"TeamTwoOnItsEdge", 2, {7, 3}, true},
                      TPlaceCase{"TeamTwoOffItsEdge", 2, {6, 3}, false},
                      TPlaceCase{"TeamTwoOnTheOtherEdge", 2, {0, 3}, false},
                      TPlaceCase{"EdgeAboveTheField", 1, {0, -1}, false},
                      TPlaceCase{"EdgeBelowTheField", 2, {7, 8}, false},
                      TPlaceCase{"NoPosition", 1, {-1, -1}, false},
                      TPlaceCase{"OtherTeamsAreBoundToNoEdge", 3, {4, 0}, true},
                      TPlaceCase{"ForestIsAccepted", 3, {2, 3}, true},
                      TPlaceCase{"LakeIsRefused", 3, {3, 2}, false},
                      TPlaceCase{"OutsideIsRefused", 3, {8, 0}, false}),
    [](const ::testing::TestParamInfo<TPlaceCase>& Info) { return Info.param.Name; });

TEST_F(RulesTest, PlacementOntoALivingUnitIsRefused) {
  Deploy({{utTank, {0, 2}, 2}});
  IInternalWarUnit& Soldier = AddUnplaced(utSoldier, 1);
  const int32_t First = LogCount();
  EXPECT_FALSE(Soldier.Place({0, 2}));
  EXPECT_EQ(LogCount(), First);
}

TEST_F(RulesTest, CellWhereOnlyTheDeadLieIsFree) {
  Deploy({{utSoldier, {0, 4}, 1, 6}, {utTank, {0, 4}, 1, 9}});
  EXPECT_EQ(Manager.GetUnitByCoord(0, 4), nullptr) << "the dead are never found on a cell";
  IInternalWarUnit& Soldier = AddUnplaced(utSoldier, 1);
  EXPECT_TRUE(Soldier.Place({0, 4})) << "a cell holding only the dead takes a new unit";
  EXPECT_EQ(Manager.GetUnitByCoord(0, 4), &Soldier) << "the lookup answers the living unit";
}

TEST_F(RulesTest, AddingOnACellIgnoresTheEdgeAndWhoseTurnItIs) {
  Manager.SetTeamTurn(2);
  EXPECT_TRUE(Manager.AddUnit(utSoldier, {4, 0}, 1)) << "no edge rule for units added on a cell";
  EXPECT_TRUE(Manager.AddUnit(utTank, {2, 3}, 1)) << "a forest takes a unit";
  EXPECT_FALSE(Manager.AddUnit(utTank, {3, 2}, 1)) << "a lake takes no unit";
  EXPECT_FALSE(Manager.AddUnit(utTank, {8, 0}, 1)) << "outside the field takes no unit";
  EXPECT_FALSE(Manager.AddUnit(utTank, {-1, -1}, 1)) << "no position takes no unit";
  EXPECT_FALSE(Manager.AddUnit(utTank, {4, 0}, 2)) << "a living unit's cell takes no other";
  EXPECT_FALSE(Manager.AddUnit(utError, {6, 6}, 1)) << "utError names no kind";
  ASSERT_EQ(Manager.GetUnitsList().Count(), 2) << "refused units never join the roster";
  EXPECT_TRUE(Unit(0).IsPlaced()) << "a unit added on a cell is placed";
  const std::vector<TRecordSpec> Expected = {{atAdd, {4, 0}, {4, 0}, 0, 6},
                                             {atAdd, {2, 3}, {2, 3}, 1, 9}};
  EXPECT_EQ(RecordsFrom(0), Expected);
}

TEST_F(RulesTest, UnplacedUnitsJoinTheRosterWithoutAnArrival) {
  EXPECT_TRUE(Manager.AddUnit(utArtillery, 2));
  EXPECT_EQ(Manager.GetUnitsList().Count(), 1);
  EXPECT_FALSE(Unit(0).IsPlaced());
  EXPECT_EQ(LogCount(), 0) << "an unplaced unit enters the log when it is placed";
}

TEST_F(RulesTest, PlacingEveryoneFillsEachEdgeFromTheTopInRosterOrder) {
  for (int32_t I = 0; I < 9; ++I)
    AddUnplaced(I % 2 ? utTank : utSoldier, 1);
  AddUnplaced(utSoldier, 2);
  Manager.SetTeamTurn(0);
  EXPECT_FALSE(Manager.PlaceUnits()) << "nine units do not fit on an edge of eight cells";
  std::vector<TRecordSpec> Expected;
  for (int32_t I = 0; I < 8; ++I) {
    EXPECT_EQ(Unit(I).Coordinate(), (TPoint{0, I})) << "unit " << I << " takes the next cell";
    Expected.push_back({atAdd, {0, I}, {0, I}, I, I % 2 ? 9 : 6});
  }
  EXPECT_EQ(RecordsFrom(0), Expected) << "one arrival per placed unit, in roster order";
  EXPECT_FALSE(Unit(8).IsPlaced()) << "the ninth unit finds no cell";
  EXPECT_FALSE(Unit(9).IsPlaced()) << "units after the first failure are not tried";
}

TEST_F(RulesTest, PlacingEveryoneGoesAroundThePlayersChoices) {
  IInternalWarUnit& Chosen = AddUnplaced(utSoldier, 1);
  IInternalWarUnit& Next = AddUnplaced(utSoldier, 1);
  IInternalWarUnit& Enemy = AddUnplaced(utTank, 2);
  Manager.SetTeamTurn(0);
  ASSERT_TRUE(Chosen.Place({0, 0}));
  ASSERT_TRUE(Enemy.Place({7, 5}));
  EXPECT_TRUE(Manager.PlaceUnits());
  EXPECT_EQ(Chosen.Coordinate(), (TPoint{0, 0})) << "a unit placed by its player stays";
  EXPECT_EQ(Next.Coordinate(), (TPoint{0, 1})) << "the next unit takes the lowest free cell";
  EXPECT_EQ(Enemy.Coordinate(), (TPoint{7, 5}));
  EXPECT_EQ(LogCount(), 3) << "each unit arrives once";
}

TEST_F(RulesTest, PlacingEveryoneWhenNobodyIsWaitingChangesNothing) {
  EXPECT_TRUE(Manager.PlaceUnits()) << "an empty roster is placed";
  Deploy({{utSoldier, {0, 0}, 1}, {utSoldier, {7, 0}, 2}});
  const int32_t First = LogCount();
  EXPECT_TRUE(Manager.PlaceUnits()) << "a roster that stands on the field is placed";
  EXPECT_EQ(LogCount(), First) << "nothing is placed again";
  EXPECT_EQ(Unit(0).Coordinate(), (TPoint{0, 0}));
}

TEST_F(RulesTest, PlacedUnitIsNeitherMovedNorLoggedAgain) {
  IInternalWarUnit& Soldier = AddUnplaced(utSoldier, 1);
  ASSERT_TRUE(Soldier.Place({0, 3}));
  const int32_t First = LogCount();
  EXPECT_FALSE(Soldier.Place({0, 6}));
  EXPECT_EQ(Soldier.Coordinate(), (TPoint{0, 3}));
  EXPECT_EQ(LogCount(), First);
}

TEST_F(RulesTest, PlacingAUnitElsewhereFreesTheCellItLeft) {
  IInternalWarUnit& Soldier = AddUnplaced(utSoldier, 1);
  ASSERT_TRUE(Manager.PlaceUnit(&Soldier, {0, 0}));
  ASSERT_TRUE(Manager.PlaceUnit(&Soldier, {0, 6}));
  EXPECT_EQ(Manager.GetUnitByCoord(0, 0), nullptr) << "no unit is found where none stands";
  EXPECT_EQ(Manager.GetUnitByCoord(0, 6), &Soldier);
  IInternalWarUnit& Other = AddUnplaced(utTank, 1);
  EXPECT_TRUE(Other.Place({0, 0})) << "the cell left behind takes another unit";
}

TEST_F(RulesTest, UnplacedUnitsAreFoundAtNoPosition) {
  IInternalWarUnit& First = AddUnplaced(utSoldier, 1);
  AddUnplaced(utTank, 2);
  EXPECT_EQ(Manager.GetUnitByCoord(-1, -1), &First)
      << "a lookup of (-1, -1) scans the roster like any other and finds the first unplaced unit";
  EXPECT_EQ(Manager.GetUnitByCoord(-1, 0), nullptr);
}

}  // namespace
