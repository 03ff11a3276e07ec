// What the team whose turn it is sees of the enemy: the sight patterns, the enemy list and how
// long an enemy once seen stays readable.
#include <string>
#include <vector>

#include "tests/rules/rules_oracle.h"
#include "tests/rules/rules_test_support.h"

namespace {

// Copies the list entry by entry, so that one comparison covers order and repeats as well as
// membership.
std::vector<IEnemyWarUnit*> Entries(const TEnemyUnitList& List) {
  std::vector<IEnemyWarUnit*> Items;
  for (int32_t I = 0; I < List.Count(); ++I)
    Items.push_back(List.Item(I));
  return Items;
}

// Has a field of its own because the test fills every cell from (0, 0) to (4, 4), and the standard
// map has a lake at (3, 2) that would refuse a unit.
class SightPattern : public ::testing::TestWithParam<TWarUnitType> {
 protected:
  TUnitManager& Manager = *new TUnitManager(&NewField(8, 8));
};

TEST_P(SightPattern, ListsTheEnemiesOnTheDrawnCellsInScanOrder) {
  const TPoint Viewer{2, 2};
  ASSERT_TRUE(Manager.AddUnit(GetParam(), Viewer, 1));
  for (int32_t DX = -2; DX <= 2; ++DX)
    for (int32_t DY = -2; DY <= 2; ++DY)
      if (DX || DY) {
        ASSERT_TRUE(Manager.AddUnit(utSoldier, {Viewer.X + DX, Viewer.Y + DY}, 2));
      }
  Manager.SetTeamTurn(1);
  std::vector<IEnemyWarUnit*> Expected;
  const char* const* Picture = SightPicture(GetParam());
  const TPoint Hidden{-1, -1};
  for (int32_t DX = -2; DX <= 2; ++DX)
    for (int32_t DY = -2; DY <= 2; ++DY) {
      IInternalWarUnit* Enemy = Manager.GetUnitByCoord(Viewer.X + DX, Viewer.Y + DY);
      // The picture is indexed by row and then column, so DY comes first. The loops run the other
      // way, X outside and Y inside, which makes the expected order column by column.
      const bool InSight = Picture[DY + 2][DX + 2] == '+';
      if (InSight) Expected.push_back(Enemy);
      // The centre cell holds the viewer, which its own team can read without any sighting, so the
      // masks are checked for the enemies only.
      if (Enemy->Team() == 2) {
        EXPECT_EQ(Enemy->GetCoordinate(), InSight ? Enemy->Coordinate() : Hidden)
            << "only the enemies in sight are lit, at offset " << DX << ", " << DY;
      }
    }
  EXPECT_EQ(Entries(Manager.GetVisibleUnitsList(1)), Expected);
}

std::string KindName(const ::testing::TestParamInfo<TWarUnitType>& Info) {
  // The kind's numeric value is the index, so the names must keep the enum's order, and a kind
  // beyond the last name would read past the array.
  static constexpr const char* Names[] = {"None", "Soldier", "Tank", "Artillery"};
  return Names[Info.param];
}

INSTANTIATE_TEST_SUITE_P(Kinds, SightPattern, ::testing::Values(utSoldier, utTank, utArtillery),
                         KindName);

TEST_F(RulesTest, SightAtTheCornerCoversOnlyCellsInReach) {
  Deploy({{utSoldier, {0, 0}, 1}, {utSoldier, {1, 1}, 2}, {utSoldier, {2, 1}, 2}});
  Manager.SetTeamTurn(1);
  const std::vector<IEnemyWarUnit*> Expected = {&Unit(1)};
  EXPECT_EQ(Entries(Manager.GetVisibleUnitsList(1)), Expected)
      << "a soldier at (0, 0) sees (1, 1) but not (2, 1)";
}

// The enemy lies at offset (2, 0) from the tank and (-2, 0) from the soldier, so it is entered
// twice: the list's count is one of sightings, not of enemies.
TEST_F(RulesTest, EnemyIsListedOnceForEachUnitThatSeesIt) {
  Deploy({{utTank, {1, 3}, 1}, {utSoldier, {5, 3}, 1}, {utSoldier, {3, 3}, 2}});
  Manager.SetTeamTurn(1);
  const std::vector<IEnemyWarUnit*> Expected = {&Unit(2), &Unit(2)};
  EXPECT_EQ(Entries(Manager.GetVisibleUnitsList(1)), Expected);
}

TEST_F(RulesTest, DeadUnitStillSeesFromWhereItFell) {
  // With 6 damage the soldier is dead before the turn begins, so whatever is listed or lit was
  // seen by a dead unit.
  Deploy({{utSoldier, {1, 1}, 1, 6}, {utArtillery, {1, 2}, 2}});
  Manager.SetTeamTurn(1);
  const std::vector<IEnemyWarUnit*> Expected = {&Unit(1)};
  EXPECT_EQ(Entries(Manager.GetVisibleUnitsList(1)), Expected);
  EXPECT_EQ(Unit(1).GetCoordinate(), (TPoint{1, 2})) << "the enemy it sees is lit";
}

TEST_F(RulesTest, EnemySeenOnceStaysReadableUntilTheNextTurnButLeavesTheList) {
  Deploy({{utTank, {2, 0}, 1}, {utSoldier, {4, 1}, 2}});
  Manager.SetTeamTurn(1);
  const TEnemyUnitList& Enemies = Manager.GetVisibleUnitsList(1);
  ASSERT_EQ(Enemies.Count(), 1) << "the tank sees (4, 1) at offset (2, 1)";
  // From (1, 0) the enemy is at offset (3, 1), outside the tank's sight.
  ASSERT_TRUE(Unit(0).Move(dLeft));
  EXPECT_EQ(Enemies.Count(), 0) << "the enemy leaves the list at the move's refresh";
  EXPECT_EQ(Unit(1).GetCoordinate(), (TPoint{4, 1})) << "the enemy seen stays readable";
  EXPECT_EQ(Unit(1).GetHealth(), 6);
  EXPECT_EQ(Unit(1).GetUnitType(), utSoldier);
  // Both switches are needed: an enemy's light goes out only when the turn passes to the other
  // team, here on the way back to team 1.
  Manager.SetTeamTurn(2);
  Manager.SetTeamTurn(1);
  EXPECT_EQ(Unit(1).GetCoordinate(), (TPoint{-1, -1})) << "the next turn forgets what was seen";
}

TEST_F(RulesTest, KilledEnemyLeavesTheListAtOnceAndTheNextShotPassesItsCell) {
  // The artillery starts with 3 health left, exactly what a tank's hit takes, so it dies at 0.
  Deploy({{utTank, {0, 0}, 1}, {utArtillery, {1, 0}, 2, 1}, {utSoldier, {2, 0}, 2}});
  Manager.SetTeamTurn(1);
  const TEnemyUnitList& Enemies = Manager.GetVisibleUnitsList(1);
  ASSERT_EQ(Enemies.Count(), 2);
  ASSERT_TRUE(Unit(0).Shoot(5, 0));
  ASSERT_TRUE(Unit(1).IsDead());
  const std::vector<IEnemyWarUnit*> Left = {&Unit(2)};
  EXPECT_EQ(Entries(Enemies), Left) << "a killed enemy is gone from the list at once";
  // A round of turns readies the tank again for its second shot.
  Manager.SetTeamTurn(2);
  Manager.SetTeamTurn(1);
  const int32_t First = LogCount();
  ASSERT_TRUE(Unit(0).Shoot(5, 0));
  const std::vector<TRecordSpec> Shot = {{atShoot, {0, 0}, {1, 0}, 0, 9},
                                         {atTakeDamage, {2, 0}, {2, 0}, 2, 3}};
  EXPECT_EQ(RecordsFrom(First), Shot) << "the next shot passes the dead and strikes behind";
}

TEST_F(RulesTest, AUnitKilledOutsideTheRulesLeavesTheListAtTheNextRefresh) {
  Deploy({{utTank, {1, 1}, 1}, {utSoldier, {2, 1}, 2}, {utSoldier, {7, 7}, 2}});
  Manager.SetTeamTurn(1);
  ASSERT_EQ(Manager.GetVisibleUnitsList(1).Count(), 1);
  // The damage goes straight to the unit, 6 from a health of 6, and not through a shot, so only a
  // new look can drop it from the list.
  Unit(1).TakeDamage(6);
  EXPECT_EQ(Manager.GetVisibleUnitsList(1).Count(), 0) << "the dead are sighted by no look";
  Manager.SetTeamTurn(2);
  Unit(1).SetIsDead(false);
  // No unit has changed its cell since the last look, so a refresh must not be skipped on that
  // ground alone.
  Manager.SetTeamTurn(1);
  EXPECT_EQ(Manager.GetVisibleUnitsList(1).Count(), 1)
      << "a unit brought back to life is seen again, though nothing moved";
}

TEST_F(RulesTest, AUnitToldItsViewTeamItselfKeepsItUntilTheNextTeamSwitch) {
  Deploy({{utSoldier, {0, 0}, 1}, {utSoldier, {7, 7}, 2}});
  Manager.SetTeamTurn(1);
  ASSERT_EQ(Unit(1).GetCoordinate(), (TPoint{-1, -1})) << "team 1 does not see (7, 7)";
  Unit(1).SetCurrentTeam(2);
  EXPECT_EQ(Unit(1).GetCoordinate(), (TPoint{7, 7})) << "the unit shows itself to its own team";
  EXPECT_EQ(Unit(0).GetCoordinate(), (TPoint{0, 0})) << "and no other unit changes its viewer";
  // Back in team 1's view the unit would be hidden again, so the light set by hand on the next
  // line is what shows it.
  Unit(1).SetCurrentTeam(1);
  Unit(1).SetIsVisible(true);
  EXPECT_TRUE(Unit(1).IsVisible());
  EXPECT_EQ(Unit(1).GetCoordinate(), (TPoint{7, 7})) << "a lit unit shows itself to team 1";
  Manager.SetTeamTurn(2);
  Manager.SetTeamTurn(1);
  EXPECT_FALSE(Unit(1).IsVisible()) << "team 2's turn put the light out";
  EXPECT_EQ(Unit(1).GetCoordinate(), (TPoint{-1, -1})) << "each switch tells every unit anew";
}

// Callers may keep the reference across steps and turns, as the match checker does with the enemy
// list; a list built anew for each call would leave them reading an old one.
TEST_F(RulesTest, ListsAreTheSameObjectsOnEveryCall) {
  Deploy({{utSoldier, {0, 0}, 1}, {utSoldier, {0, 1}, 2}});
  Manager.SetTeamTurn(1);
  EXPECT_EQ(&Manager.GetVisibleUnitsList(1), &Manager.GetVisibleUnitsList(1));
  EXPECT_EQ(&Manager.GetTeamUnitsList(1), &Manager.GetTeamUnitsList(1));
  EXPECT_EQ(&Manager.GetVisibleUnitsList(2), &Manager.GetVisibleUnitsList(1))
      << "the enemy list is always the current team's";
  const std::vector<IEnemyWarUnit*> Expected = {&Unit(1)};
  EXPECT_EQ(Entries(Manager.GetVisibleUnitsList(2)), Expected)
      << "asking for team 2 during team 1's turn answers what team 1 sees";
}

}  // namespace
