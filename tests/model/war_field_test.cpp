// The battlefield: sizes, terrain inside and outside the grid, move costs, cover, the standard
// map and the one interface the field answers for.
#include <gtest/gtest.h>

#include <climits>

#include "model/uWarField.h"
#include "tests/model/model_test_support.h"

namespace {

TEST(WarField, NewFieldIsAllOpenGround) {
  TWarField& Field = NewField(8, 8);
  EXPECT_EQ(Field.Height(), 8);
  EXPECT_EQ(Field.Width(), 8);
  for (int32_t X = 0; X < 8; ++X)
    for (int32_t Y = 0; Y < 8; ++Y)
      EXPECT_EQ(Field.Terrain(X, Y), tField)
          << "every cell of a new field is open ground, at " << X << ", " << Y;
}

// The sides differ on purpose: on a square field swapped axes would go unnoticed, while here (4,
// 2) is inside and (2, 4) is not.
TEST(WarField, HeightCountsXAndWidthCountsY) {
  TWarField& Field = NewField(5, 3);
  EXPECT_EQ(Field.Height(), 5);
  EXPECT_EQ(Field.Width(), 3);
  EXPECT_EQ(Field.Terrain(4, 2), tField) << "X runs to Height - 1, Y to Width - 1";
  EXPECT_EQ(Field.Terrain(2, 4), tError) << "Y beyond Width - 1 is outside";
  EXPECT_EQ(Field.Terrain(5, 0), tError) << "X beyond Height - 1 is outside";
}

class WarFieldOutside : public ::testing::TestWithParam<TPoint> {};

TEST_P(WarFieldOutside, AnswersErrorTerrainAndChangesNothing) {
  TWarField& Field = NewField(8, 8);
  const TPoint Cell = GetParam();
  EXPECT_EQ(Field.Terrain(Cell), tError) << "a position outside the grid has no terrain";
  EXPECT_EQ(Field.Terrain(Cell.X, Cell.Y), tError);
  // A write without a range check could land on a cell inside. If the cells lay in one run, X * 8
  // + Y would make (3, 8) number 32, which is the cell (4, 0). The loop at the end therefore looks
  // at all 64 cells.
  Field.SetTerrain(Cell.X, Cell.Y, tForest);
  EXPECT_EQ(Field.Terrain(Cell), tError) << "setting terrain outside the grid is ignored";
  // The answer is the points left, not the cost, so 2 coming back as 2 means nothing was spent.
  EXPECT_EQ(Field.ModifyMovePoints(Cell, 2), 2) << "entering outside costs nothing";
  EXPECT_EQ(Field.ModifyDefence(Cell, utSoldier), 0) << "outside gives no cover";
  for (int32_t X = 0; X < 8; ++X)
    for (int32_t Y = 0; Y < 8; ++Y)
      ASSERT_EQ(Field.Terrain(X, Y), tField) << "no cell inside changed";
}

// The positions lie one step past each end of X and past the upper end of Y, and at the 32-bit
// limits, where arithmetic on a coordinate before the range check could overflow.
INSTANTIATE_TEST_SUITE_P(Positions, WarFieldOutside,
                         ::testing::Values(TPoint{-1, 0}, TPoint{8, 3}, TPoint{3, 8},
                                           TPoint{-1, -1}, TPoint{8, 0}, TPoint{INT_MIN, INT_MIN},
                                           TPoint{INT_MAX, INT_MAX}, TPoint{INT_MAX, 0},
                                           TPoint{0, INT_MIN}));

TEST(WarField, StoredErrorTerrainAnswersLikeOutside) {
  TWarField& Field = NewField(8, 8);
  // Error terrain may also be stored in a cell inside, so an answer of tError does not by itself
  // mean that the position is outside.
  Field.SetTerrain(2, 2, tError);
  EXPECT_EQ(Field.Terrain(2, 2), tError);
  // The two answers are compared with each other; the number itself is fixed by the move cost
  // table, where 2 points stay 2.
  EXPECT_EQ(Field.ModifyMovePoints(2, 2, 2), Field.ModifyMovePoints(-1, -1, 2))
      << "a cell holding error terrain costs what outside costs";
  EXPECT_EQ(Field.ModifyDefence({2, 2}, utSoldier), Field.ModifyDefence({-1, -1}, utSoldier))
      << "a cell holding error terrain covers as outside does";
}

struct TMoveCostCase {
  TPoint Cell;
  // Points the unit has before it enters the cell; Left is what remains afterwards.
  int32_t MovePoints;
  int32_t Left;
};

// Lives in the same namespace as the case type because the test framework finds it by the type of
// its argument.
void PrintTo(const TMoveCostCase& Case, std::ostream* Out) {
  *Out << Case.MovePoints << " points into ";
  ::PrintTo(Case.Cell, Out);
}

// Row 0 of the field below: field, forest, lake, stored error; (8, 0) is outside.
TWarField& NewTerrainRow() {
  // Each call builds a new field, so a test cannot see terrain another one has set.
  TWarField& Field = NewField(8, 8);
  Field.SetTerrain(1, 0, tForest);
  Field.SetTerrain(2, 0, tLake);
  Field.SetTerrain(3, 0, tError);
  return Field;
}

class WarFieldMoveCost : public ::testing::TestWithParam<TMoveCostCase> {};

TEST_P(WarFieldMoveCost, LeavesTheMovePointsOfTheTerrainEntered) {
  TWarField& Field = NewTerrainRow();
  const TMoveCostCase& Case = GetParam();
  // The first form takes a point and the second two numbers; the same expected value holds for
  // both.
  EXPECT_EQ(Field.ModifyMovePoints(Case.Cell, Case.MovePoints), Case.Left);
  EXPECT_EQ(Field.ModifyMovePoints(Case.Cell.X, Case.Cell.Y, Case.MovePoints), Case.Left)
      << "both forms of the query agree";
}

// Open ground takes one point, so 2 leaves 1 and 1 leaves 0. Forest takes all there are, 3 or 1,
// and leaves 0. Lake, stored error and outside hand the points back unchanged.
INSTANTIATE_TEST_SUITE_P(Terrains, WarFieldMoveCost,
                         ::testing::Values(TMoveCostCase{{0, 0}, 2, 1},  // field costs one
                                           TMoveCostCase{{0, 0}, 1, 0},
                                           TMoveCostCase{{1, 0}, 3, 0},  // forest ends movement
                                           TMoveCostCase{{1, 0}, 1, 0},
                                           TMoveCostCase{{2, 0}, 2, 2},  // lake: unchanged
                                           TMoveCostCase{{3, 0}, 2, 2},  // stored error
                                           TMoveCostCase{{8, 0}, 2, 2}   // outside
                                           ));

struct TCoverCase {
  TPoint Cell;
  TWarUnitType UnitType;
  // Points of damage the ground takes off for this kind of unit.
  int32_t Defence;
};

// The kind is cast to int so that it prints as a number.
void PrintTo(const TCoverCase& Case, std::ostream* Out) {
  *Out << "kind " << int(Case.UnitType) << " on ";
  ::PrintTo(Case.Cell, Out);
}

class WarFieldCover : public ::testing::TestWithParam<TCoverCase> {};

TEST_P(WarFieldCover, OnlyASoldierInAForestIsSparedAPoint) {
  TWarField& Field = NewTerrainRow();
  const TCoverCase& Case = GetParam();
  EXPECT_EQ(Field.ModifyDefence(Case.Cell, Case.UnitType), Case.Defence);
}

// A single row expects 1. The rows after it change one thing at a time: first another kind in the
// same forest cell, then the soldier on open ground, on the lake and outside.
INSTANTIATE_TEST_SUITE_P(
    KindsAndTerrains, WarFieldCover,
    ::testing::Values(TCoverCase{{1, 0}, utSoldier, 1}, TCoverCase{{1, 0}, utTank, 0},
                      TCoverCase{{1, 0}, utArtillery, 0}, TCoverCase{{1, 0}, utError, 0},
                      TCoverCase{{0, 0}, utSoldier, 0}, TCoverCase{{2, 0}, utSoldier, 0},
                      TCoverCase{{8, 0}, utSoldier, 0}));

TEST(WarField, StandardMapMatchesTheDrawnMap) {
  // Rows are Y from the top, columns X from the left: '.' field, 'F' forest, 'L' lake.
  static constexpr const char* Drawn[8] = {
      "........", "........", "...LL...", "..FFFF..",
      "..FFFF..", "...LL...", "........", "........",
  };
  TWarField& Field = NewStandardField();
  for (int32_t Y = 0; Y < 8; ++Y)
    for (int32_t X = 0; X < 8; ++X) {
      // The drawing is indexed row first, the field X first. Drawn[2] is "...LL...", so the lake
      // cells are (3, 2) and (4, 2). The map is not the same when its axes are swapped: (2, 3) is
      // forest, so a mix-up here would fail.
      const char Mark = Drawn[Y][X];
      const TTerrain Expected = Mark == 'F' ? tForest : Mark == 'L' ? tLake : tField;
      EXPECT_EQ(Field.Terrain(X, Y), Expected) << "the standard map at " << X << ", " << Y;
    }
}

TEST(WarField, AnswersForTheFieldInterfaceOnly) {
  TWarField& Field = NewField(8, 8);
  // The field's pin is already counted, so later checks compare with this number.
  const uint32_t Pinned = Field.RefCount();
  void* Obj = nullptr;
  ASSERT_EQ(Field.QueryInterface(IID_IWarField, &Obj), S_OK);
  // The pointer stored must be that of the interface asked for. Base and whole object can have
  // different addresses, hence the cast before comparing.
  EXPECT_EQ(Obj, static_cast<IWarField*>(&Field));
  EXPECT_EQ(Field.RefCount(), Pinned + 1) << "the answered interface carries a new reference";
  // Gives back the reference the query added; without it the last check would find one too many.
  static_cast<IWarField*>(Obj)->Release();
  for (const TGUID& Other : {IID_IWarUnit, IID_IEnemyWarUnit}) {
    // Filled with a pointer that is not null, so that the query has to clear it for the check
    // below to pass.
    Obj = &Field;
    EXPECT_EQ(Field.QueryInterface(Other, &Obj), E_NOINTERFACE) << "a field is not a unit";
    EXPECT_EQ(Obj, nullptr) << "a refused query stores no reference";
  }
  EXPECT_EQ(Field.RefCount(), Pinned);
}

}  // namespace
