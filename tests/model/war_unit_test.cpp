// A unit on its own: what each kind starts with, what a viewer may see of it, how damage kills
// it, and the interfaces it answers for.
#include <gtest/gtest.h>

#include <functional>

#include "model/uArtillery.h"
#include "model/uSoldier.h"
#include "model/uTank.h"
#include "tests/model/model_test_support.h"

namespace {

using test_support::PrintTo;

// Builds single units through NewUnit and checks them against tables of expected values. The first
// suite runs the same checks for each of three kinds, the second keeps one tank and varies who
// looks at it, and the plain tests cover the lit flag, damage and interface queries. Much depends
// on SetCurrentTeam, which names the viewer: MovePoints and the Get queries mask their answers by
// it, while Health, UnitType, Team and UnitState do not. A test that reads a masked value must
// therefore set the viewer first.
struct TKindCase {
  const char* Name;
  std::function<TWarUnit&(int32_t Team)> MakeUnplaced;
  std::function<TWarUnit&(int32_t X, int32_t Y, int32_t Team)> MakeOnCell;
  TWarUnitType UnitType;
  int32_t Health;
  int32_t MovePoints;
};

// Hides the concrete type behind two factories that return TWarUnit&, so the parameterised tests
// need no template of their own. A further kind needs only one more row in the suite's value list.
template <class Kind>
TKindCase KindCase(const char* Name, TWarUnitType UnitType, int32_t Health, int32_t MovePoints) {
  return {Name,
          [](int32_t Team) -> TWarUnit& { return NewUnit<Kind>(Team); },
          [](int32_t X, int32_t Y, int32_t Team) -> TWarUnit& { return NewUnit<Kind>(X, Y, Team); },
          UnitType,
          Health,
          MovePoints};
}

class WarUnitKinds : public ::testing::TestWithParam<TKindCase> {};

// Needs a unit on which SetCurrentTeam has not been called yet, since the first MovePoints check
// expects -1. It leaves Team as the viewer.
void ExpectFreshUnit(TWarUnit& Unit, const TKindCase& Kind, int32_t Team) {
  EXPECT_FALSE(Unit.IsPlaced()) << "a new unit is not placed";
  EXPECT_FALSE(Unit.IsDead());
  EXPECT_FALSE(Unit.IsVisible()) << "a new unit is not lit";
  EXPECT_EQ(Unit.UnitState(), usReady);
  EXPECT_EQ(Unit.UnitType(), Kind.UnitType);
  EXPECT_EQ(Unit.Health(), Kind.Health) << "a new unit has its kind's full health";
  EXPECT_EQ(Unit.Team(), Team);
  EXPECT_EQ(Unit.ShotPower(), 0) << "no unit has a shot power of its own";
  EXPECT_EQ(Unit.MovePoints(), -1) << "before the first turn even the owner sees no move points";
  Unit.SetCurrentTeam(Team);
  EXPECT_EQ(Unit.MovePoints(), Kind.MovePoints) << "a new unit holds its kind's move points";
}

TEST_P(WarUnitKinds, UnplacedUnitStartsWithItsKindsNumbers) {
  TWarUnit& Unit = GetParam().MakeUnplaced(1);
  EXPECT_EQ(Unit.Coordinate(), (TPoint{-1, -1})) << "an unplaced unit stands nowhere";
  ExpectFreshUnit(Unit, GetParam(), 1);
}

TEST_P(WarUnitKinds, UnitOnACellStartsThereWithItsKindsNumbers) {
  TWarUnit& Unit = GetParam().MakeOnCell(3, 4, 2);
  EXPECT_EQ(Unit.Coordinate(), (TPoint{3, 4}));
  ExpectFreshUnit(Unit, GetParam(), 2);
}

TEST_P(WarUnitKinds, SetReadyRestoresTheKindsMovePoints) {
  TWarUnit& Unit = GetParam().MakeOnCell(0, 0, 1);
  // With no viewer set, MovePoints would answer -1 and the check after SetReady could not see the
  // restored number.
  Unit.SetCurrentTeam(1);
  // Spends the points first, so that the later check can tell a restored value from one that was
  // never changed.
  Unit.SetMovePoints(0);
  Unit.SetReady();
  EXPECT_EQ(Unit.MovePoints(), GetParam().MovePoints);
  EXPECT_EQ(Unit.UnitState(), usReady);
}

INSTANTIATE_TEST_SUITE_P(Kinds, WarUnitKinds,
                         ::testing::Values(KindCase<TSoldier>("Soldier", utSoldier, 6, 2),
                                           KindCase<TTank>("Tank", utTank, 9, 3),
                                           KindCase<TArtillery>("Artillery", utArtillery, 4, 1)),
                         [](const ::testing::TestParamInfo<TKindCase>& Info) {
                           // GoogleTest puts this into the test's name, so each row's Name must be
                           // unique and hold no spaces or punctuation.
                           return Info.param.Name;
                         });

// One viewer and the answers expected for a team 2 tank on (3, 4). The fields from Coordinate down
// are what that viewer is told, not what the tank holds.
struct TViewCase {
  const char* Name;
  int32_t Viewer;  // the team whose turn it is
  bool Lit;
  TPoint Coordinate;
  int32_t Health;
  TWarUnitType UnitType;
  int32_t MovePoints;
};

class WarUnitMasking : public ::testing::TestWithParam<TViewCase> {};

TEST_P(WarUnitMasking, ShowsTheViewerWhatItMaySee) {
  const TViewCase& Case = GetParam();
  TTank& Tank = NewUnit<TTank>(3, 4, 2);
  Tank.SetCurrentTeam(Case.Viewer);
  // Must follow SetCurrentTeam, because another team's turn puts the flag out. In the other order
  // the EnemyLit row, viewer 1 on a team 2 tank, would find the tank unlit and be answered -1 for
  // its health instead of 9.
  Tank.SetIsVisible(Case.Lit);
  EXPECT_EQ(Tank.GetCoordinate(), Case.Coordinate);
  EXPECT_EQ(Tank.GetHealth(), Case.Health);
  EXPECT_EQ(Tank.GetUnitType(), Case.UnitType);
  EXPECT_EQ(Tank.MovePoints(), Case.MovePoints);
  EXPECT_EQ(Tank.Health(), 9) << "the unmasked queries answer every viewer truly";
  EXPECT_EQ(Tank.UnitType(), utTank);
  EXPECT_EQ(Tank.Team(), 2);
  EXPECT_EQ(Tank.UnitState(), usReady);
}

// The owner needs no light to see everything. Light shows an enemy the cell, health and type but
// still not the move points, so EnemyLit expects 9 and -1. Viewer 0 owns no unit here and is
// answered like an enemy without light.
INSTANTIATE_TEST_SUITE_P(
    Viewers, WarUnitMasking,
    ::testing::Values(TViewCase{"OwnTeam", 2, false, {3, 4}, 9, utTank, 3},
                      TViewCase{"EnemyLit", 1, true, {3, 4}, 9, utTank, -1},
                      TViewCase{"EnemyNotLit", 1, false, {-1, -1}, -1, utError, -1},
                      TViewCase{"NoTeam", 0, false, {-1, -1}, -1, utError, -1}),
    [](const ::testing::TestParamInfo<TViewCase>& Info) { return Info.param.Name; });

TEST(WarUnit, OnlyAnotherTeamsTurnPutsOutTheLitFlag) {
  TSoldier& Soldier = NewUnit<TSoldier>(0, 0, 1);
  Soldier.SetIsVisible(true);
  Soldier.SetCurrentTeam(1);
  EXPECT_TRUE(Soldier.IsVisible()) << "its own team's turn leaves the flag as it was";
  Soldier.SetCurrentTeam(2);
  EXPECT_FALSE(Soldier.IsVisible()) << "another team's turn puts the flag out";
  // Team 2 is now the viewer and the flag is out, so the masked query hides the cell (0, 0).
  EXPECT_EQ(Soldier.GetCoordinate(), (TPoint{-1, -1}));
}

// Artillery starts with health 4, so the three hits give 4 - 0 = 4, 4 - 3 = 1 and 1 - 3 = -2.
// Health is unmasked, so no viewer has to be set.
TEST(WarUnit, DamageIsNotClampedAndKillsAtZeroOrBelow) {
  TArtillery& Artillery = NewUnit<TArtillery>(0, 0, 1);
  Artillery.TakeDamage(0);
  EXPECT_EQ(Artillery.Health(), 4) << "no damage changes nothing";
  EXPECT_FALSE(Artillery.IsDead());
  Artillery.TakeDamage(3);
  EXPECT_EQ(Artillery.Health(), 1);
  EXPECT_FALSE(Artillery.IsDead()) << "a unit with health left is alive";
  Artillery.TakeDamage(3);
  EXPECT_EQ(Artillery.Health(), -2) << "health falls below zero";
  EXPECT_TRUE(Artillery.IsDead());
  EXPECT_EQ(Artillery.Coordinate(), (TPoint{0, 0})) << "a dead unit keeps its cell";
}

// The edge between alive and dead: a soldier's 6 less 6 leaves 0, which already counts as dead.
TEST(WarUnit, HealthOfExactlyZeroIsDeath) {
  TSoldier& Soldier = NewUnit<TSoldier>(0, 0, 1);
  Soldier.TakeDamage(6);
  EXPECT_EQ(Soldier.Health(), 0);
  EXPECT_TRUE(Soldier.IsDead());
}

TEST(WarUnit, AnswersForThePlayersUnitInterfaceOnly) {
  TSoldier& Soldier = NewUnit<TSoldier>(0, 0, 2);
  // The count is taken as a baseline, so the test does not depend on how many references NewUnit
  // leaves on the unit.
  const uint32_t Pinned = Soldier.RefCount();
  void* Obj = nullptr;
  ASSERT_EQ(Soldier.QueryInterface(IID_IWarUnit, &Obj), S_OK) << "every unit is an IWarUnit";
  EXPECT_EQ(Obj, static_cast<IWarUnit*>(&Soldier));
  EXPECT_EQ(Soldier.RefCount(), Pinned + 1) << "the answered interface carries a new reference";
  static_cast<IWarUnit*>(Obj)->Release();
  for (const TGUID& Other : {IID_IEnemyWarUnit, IID_IWarField}) {
    // Obj starts out non-null, so the nullptr check below proves that the refused query itself
    // cleared it.
    Obj = &Soldier;
    EXPECT_EQ(Soldier.QueryInterface(Other, &Obj), E_NOINTERFACE)
        << "IEnemyWarUnit is reached as the base of IWarUnit, never by its own identifier";
    EXPECT_EQ(Obj, nullptr) << "a refused query stores no reference";
  }
  EXPECT_EQ(Soldier.RefCount(), Pinned);
}

}  // namespace
