// The three damage patterns: which cells each lists, in which order, how hard and how applied,
// including targets off the field and coordinates at the limits of 32-bit integers.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <vector>

#include "model/uShootingMethods.h"
#include "tests/model/model_test_support.h"

namespace {

using test_support::PrintTo;

using TCells = std::vector<TPoint>;

struct TPatternCase {
  // Becomes part of the test's name, so it must be unique within its table and hold only letters,
  // digits and underscores.
  const char* Name;
  // A std::function lets patterns of different classes share one table.
  std::function<TDamageList(TPoint, TPoint)> Shoot;
  // Either point may lie off the field or at the ends of the 32-bit range. From X = INT_MIN to
  // INT_MAX the difference itself does not fit 32 bits, yet the soldier must still step to INT_MIN
  // + 1 and INT_MIN + 2.
  TPoint Shooter;
  TPoint Target;
  TCells Cells;  // in list order; empty when the target is not valid
  int32_t Damage;
  TDamageType DamageType;
};

// Turns a pattern class into a callable. Each call makes a new object, holds it for that one shot
// and lets it go on return, so no state passes from one row to another.
template <class Method>
std::function<TDamageList(TPoint, TPoint)> Pattern() {
  return [](TPoint Shooter, TPoint Target) {
    TRef<IShootingMethod> ShootingMethod = TRef<IShootingMethod>::Retain(new Method);
    return ShootingMethod->Shoot(Shooter, Target);
  };
}

// The 3 by 3 block around Target, column by column.
TCells Block(TPoint Target) {
  TCells Cells;
  // X runs in the outer loop and Y in the inner one, so the block around (4, 6) starts (3, 5), (3,
  // 6), (3, 7), (4, 5). Both coordinates of Target must lie between INT_MIN + 1 and INT_MAX - 1,
  // or the additions overflow; rows beyond that range expect an empty list and do not call this
  // helper.
  for (int32_t DX = -1; DX <= 1; ++DX)
    for (int32_t DY = -1; DY <= 1; ++DY)
      Cells.push_back({Target.X + DX, Target.Y + DY});
  return Cells;
}

class ShootingPatterns : public ::testing::TestWithParam<TPatternCase> {};

TEST_P(ShootingPatterns, ListTheCellsHitInOrder) {
  const TPatternCase& Case = GetParam();
  // A pattern is listed whole or not at all. The soldier at X = INT_MAX - 1 shooting at INT_MAX
  // would need INT_MAX and then one cell more, so even the first cell, which can be represented,
  // is left out.
  const TDamageList List = Case.Shoot(Case.Shooter, Case.Target);
  TCells Cells;
  for (const TDamage& Entry : List) {
    Cells.push_back(Entry.Coordinate);
    // For an empty list this loop does not run, so the damage and kind given in such rows are not
    // compared.
    EXPECT_EQ(Entry.Damage, Case.Damage) << "every entry carries the pattern's damage";
    EXPECT_EQ(Entry.DamageType, Case.DamageType) << "every entry carries the pattern's kind";
  }
  // Compares length, cells and order together, so a missing, extra or swapped cell fails.
  EXPECT_EQ(Cells, Case.Cells);
}

// One callable per pattern, shared by the rows of all three tables.
const auto Soldier = Pattern<TShootSoldier>();
const auto Tank = Pattern<TShootTank>();
const auto Artillery = Pattern<TShootArtillery>();

// The target gives only the direction, and the pattern fixes the length: two cells for the
// soldier, three for the tank. From (0, 3) towards (5, 3) the step is (1, 0), so the soldier lists
// (1, 3) and (2, 3) and stops short of the target. A target off the shooter's row and column gives
// no step and an empty list, while the shooter's own cell gives a step of (0, 0), so the same cell
// is repeated. Cells off the field are listed too, as (-1, 0) to (-3, 0) show.
INSTANTIATE_TEST_SUITE_P(
    LineShots, ShootingPatterns,
    ::testing::Values(
        TPatternCase{
            "SoldierAlongItsRow", Soldier, {0, 3}, {5, 3}, {{1, 3}, {2, 3}}, 2, dtConsecutive},
        TPatternCase{
            "SoldierUpItsColumn", Soldier, {0, 3}, {0, 0}, {{0, 2}, {0, 1}}, 2, dtConsecutive},
        TPatternCase{"SoldierAtANeighbourListsTheCellBehind",
                     Soldier,
                     {0, 3},
                     {1, 3},
                     {{1, 3}, {2, 3}},
                     2,
                     dtConsecutive},
        TPatternCase{"SoldierOffItsRowAndColumn", Soldier, {2, 2}, {3, 3}, {}, 2, dtConsecutive},
        TPatternCase{
            "SoldierAtItsOwnCell", Soldier, {2, 2}, {2, 2}, {{2, 2}, {2, 2}}, 2, dtConsecutive},
        TPatternCase{
            "TankToTheLeft", Tank, {7, 4}, {6, 4}, {{6, 4}, {5, 4}, {4, 4}}, 3, dtConsecutive},
        TPatternCase{
            "TankDownItsColumn", Tank, {4, 0}, {4, 7}, {{4, 1}, {4, 2}, {4, 3}}, 3, dtConsecutive},
        TPatternCase{"TankOffTheField",
                     Tank,
                     {0, 0},
                     {-3, 0},
                     {{-1, 0}, {-2, 0}, {-3, 0}},
                     3,
                     dtConsecutive},
        TPatternCase{"TankOffItsRowAndColumn", Tank, {0, 0}, {1, 7}, {}, 3, dtConsecutive},
        TPatternCase{
            "TankAtItsOwnCell", Tank, {5, 5}, {5, 5}, {{5, 5}, {5, 5}, {5, 5}}, 3, dtConsecutive}),
    [](const ::testing::TestParamInfo<TPatternCase>& Info) { return Info.param.Name; });

// The block always has nine cells, on the field or not. Around (0, 0) five of them have a
// coordinate of -1. That row is written out cell by cell, so it checks the order without relying
// on Block. The shooter's position has no effect, so even one at the integer limits gives the full
// block.
INSTANTIATE_TEST_SUITE_P(
    AreaShots, ShootingPatterns,
    ::testing::Values(
        TPatternCase{
            "ArtilleryInTheOpen", Artillery, {0, 0}, {4, 6}, Block({4, 6}), 2, dtSimultaneous},
        TPatternCase{"ArtilleryAtACornerListsFiveCellsOffTheField",
                     Artillery,
                     {5, 5},
                     {0, 0},
                     {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 0}, {0, 1}, {1, -1}, {1, 0}, {1, 1}},
                     2,
                     dtSimultaneous},
        TPatternCase{"ArtilleryNextToItselfListsItsOwnCell",
                     Artillery,
                     {3, 3},
                     {3, 4},
                     Block({3, 4}),
                     2,
                     dtSimultaneous},
        TPatternCase{"ArtilleryIgnoresWhereItStands",
                     Artillery,
                     {INT_MIN, INT_MAX},
                     {4, 6},
                     Block({4, 6}),
                     2,
                     dtSimultaneous}),
    [](const ::testing::TestParamInfo<TPatternCase>& Info) { return Info.param.Name; });

// Our chosen behaviour at the limits: a pattern that would name a cell beyond the range of a
// 32-bit coordinate lists nothing; one whose cells are all representable is listed as usual.
INSTANTIATE_TEST_SUITE_P(
    IntegerLimits, ShootingPatterns,
    ::testing::Values(
        TPatternCase{"SoldierStepPastTheLargestX",
                     Soldier,
                     {INT_MAX - 1, 0},
                     {INT_MAX, 0},
                     {},
                     2,
                     dtConsecutive},
        TPatternCase{
            "TankStepPastTheSmallestY", Tank, {0, INT_MIN + 2}, {0, INT_MIN}, {}, 3, dtConsecutive},
        TPatternCase{"SoldierAcrossTheWholeRange",
                     Soldier,
                     {INT_MIN, 0},
                     {INT_MAX, 0},
                     {{INT_MIN + 1, 0}, {INT_MIN + 2, 0}},
                     2,
                     dtConsecutive},
        TPatternCase{"TankEndingOnTheLargestY",
                     Tank,
                     {0, INT_MAX - 3},
                     {0, INT_MAX},
                     {{0, INT_MAX - 2}, {0, INT_MAX - 1}, {0, INT_MAX}},
                     3,
                     dtConsecutive},
        TPatternCase{
            "ArtilleryAtTheLargestX", Artillery, {0, 0}, {INT_MAX, 0}, {}, 2, dtSimultaneous},
        TPatternCase{
            "ArtilleryAtTheSmallestY", Artillery, {0, 0}, {0, INT_MIN}, {}, 2, dtSimultaneous},
        TPatternCase{"ArtilleryReachingTheLargestCoordinates",
                     Artillery,
                     {0, 0},
                     {INT_MAX - 1, INT_MAX - 1},
                     Block({INT_MAX - 1, INT_MAX - 1}),
                     2,
                     dtSimultaneous},
        TPatternCase{"ArtilleryReachingTheSmallestCoordinates",
                     Artillery,
                     {0, 0},
                     {INT_MIN + 1, INT_MIN + 1},
                     Block({INT_MIN + 1, INT_MIN + 1}),
                     2,
                     dtSimultaneous}),
    [](const ::testing::TestParamInfo<TPatternCase>& Info) { return Info.param.Name; });

}  // namespace
