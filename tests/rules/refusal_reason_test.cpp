// Why a command was refused: every reason the rules give, each from a real refused command on the
// standard map, and the answer the player gets, the unit and the log unchanged.
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "tests/rules/rules_test_support.h"

namespace {

using test_support::PrintTo;

struct TReasonCase {
  const char* Name;
  std::vector<TUnitSpec> Units;  // roster entry 0 is the unit commanded; empty: an unplaced soldier
  int32_t Turn;                  // the team whose turn it is
  std::function<bool(IInternalWarUnit&)> Command;  // the refused command, after any accepted ones
  TRefusal Reason;
};

class RefusalReason : public RulesTest, public ::testing::WithParamInterface<TReasonCase> {};

TEST_P(RefusalReason, NamesTheCheckThatRefused) {
  const TReasonCase& Case = GetParam();
  if (Case.Units.empty())
    AddUnplaced(utSoldier, 1);
  else
    Deploy(Case.Units);
  Manager.SetTeamTurn(Case.Turn);
  IInternalWarUnit& Commanded = Unit(0);
  EXPECT_FALSE(Case.Command(Commanded)) << "the command is refused";
  EXPECT_EQ(RefusalName(Commanded.Refusal()), std::string(RefusalName(Case.Reason)));
  const int32_t Logged = LogCount();
  const TPoint Cell = Commanded.Coordinate();
  EXPECT_FALSE(Case.Command(Commanded)) << "the same command is refused again";
  EXPECT_EQ(Commanded.Refusal(), Case.Reason) << "for the same reason";
  EXPECT_EQ(LogCount(), Logged) << "a refused command logs nothing";
  EXPECT_EQ(Commanded.Coordinate(), Cell) << "a refused command leaves the unit where it was";
}

bool MoveDown(IInternalWarUnit& Unit) {
  return Unit.Move(dDown);
}

INSTANTIATE_TEST_SUITE_P(
    EveryReason, RefusalReason,
    ::testing::Values(
        TReasonCase{"MoveOutOfTurn", {{utSoldier, {0, 0}, 1}}, 2, MoveDown, rfNotYourTurn},
        TReasonCase{"ShotOutOfTurn",
                    {{utSoldier, {0, 0}, 1}},
                    2,
                    [](IInternalWarUnit& Unit) { return Unit.Shoot(0, 5); },
                    rfNotYourTurn},
        TReasonCase{"ShotBeforeTheFirstTurn",
                    {{utSoldier, {0, 0}, 1}},
                    0,
                    [](IInternalWarUnit& Unit) { return Unit.Shoot(0, 5); },
                    rfNotYourTurn},
        TReasonCase{"FallenUnitMoves", {{utSoldier, {0, 0}, 1, 6}}, 1, MoveDown, rfFallen},
        TReasonCase{"FallenUnitShoots",
                    {{utTank, {0, 0}, 1, 12}},
                    1,
                    [](IInternalWarUnit& Unit) { return Unit.Shoot(0, 5); },
                    rfFallen},
        TReasonCase{"SecondShot",
                    {{utSoldier, {0, 0}, 1}},
                    1,
                    [](IInternalWarUnit& Unit) {
                      Unit.Shoot(0, 5);
                      return Unit.Shoot(0, 5);
                    },
                    rfAlreadyFired},
        TReasonCase{"MoveAfterShot",
                    {{utSoldier, {0, 0}, 1}},
                    1,
                    [](IInternalWarUnit& Unit) {
                      Unit.Shoot(0, 5);
                      return Unit.Move(dDown);
                    },
                    rfAlreadyFired},
        TReasonCase{"ArtillerySecondStep",
                    {{utArtillery, {0, 0}, 1}},
                    1,
                    [](IInternalWarUnit& Unit) {
                      Unit.Move(dDown);
                      return Unit.Move(dDown);
                    },
                    rfNoMovePoints},
        TReasonCase{"StepOutOfTheForest",
                    {{utTank, {2, 2}, 1}},
                    1,
                    [](IInternalWarUnit& Unit) {
                      Unit.Move(dDown);
                      return Unit.Move(dDown);
                    },
                    rfNoMovePoints},
        TReasonCase{"StepOffTheField",
                    {{utSoldier, {0, 0}, 1}},
                    1,
                    [](IInternalWarUnit& Unit) { return Unit.Move(dLeft); },
                    rfOffField},
        TReasonCase{"StepIntoALake", {{utSoldier, {3, 1}, 1}}, 1, MoveDown, rfLake},
        TReasonCase{"StepOntoALivingUnit",
                    {{utSoldier, {0, 0}, 1}, {utTank, {0, 1}, 2}},
                    1,
                    MoveDown,
                    rfTaken},
        TReasonCase{"SoldierAimsOffItsLines",
                    {{utSoldier, {0, 0}, 1}},
                    1,
                    [](IInternalWarUnit& Unit) { return Unit.Shoot(3, 3); },
                    rfNotInLine},
        TReasonCase{"PlacedUnitIsPlacedAgain",
                    {{utSoldier, {0, 0}, 1}},
                    0,
                    [](IInternalWarUnit& Unit) {
                      return Unit.Place({0, 1});
                    },
                    rfAlreadyPlaced},
        TReasonCase{"PlacementOffTheEdge",
                    {},
                    0,
                    [](IInternalWarUnit& Unit) {
                      return Unit.Place({1, 1});
                    },
                    rfNotEdgeColumn},
        TReasonCase{"PlacementOffTheField",
                    {},
                    0,
                    [](IInternalWarUnit& Unit) {
                      return Unit.Place({0, 8});
                    },
                    rfOffField},
        TReasonCase{"UnplacedUnitShoots",
                    {},
                    1,
                    [](IInternalWarUnit& Unit) { return Unit.Shoot(0, 5); },
                    rfNotOnField},
        TReasonCase{"StepThatNamesNoDirection",
                    {{utSoldier, {0, 0}, 1}},
                    1,
                    [](IInternalWarUnit& Unit) { return Unit.Move(static_cast<TDirection>(4)); },
                    rfNoSuchDirection}),
    [](const ::testing::TestParamInfo<TReasonCase>& Info) { return Info.param.Name; });

TEST_F(RulesTest, AnAcceptedCommandClearsTheReason) {
  Deploy({{utSoldier, {0, 0}, 1}});
  Manager.SetTeamTurn(1);
  ASSERT_FALSE(Unit(0).Move(dLeft));
  ASSERT_EQ(Unit(0).Refusal(), rfOffField);
  ASSERT_TRUE(Unit(0).Move(dRight));
  EXPECT_EQ(Unit(0).Refusal(), rfNone) << "the reason belongs to the last command only";
}

TEST(RefusalWords, EveryReasonHasANameAndASentenceOfItsOwn) {
  std::set<std::string> Names, Texts;
  for (int32_t R = 0; R < RefusalCount; ++R) {
    Names.insert(RefusalName(TRefusal(R)));
    Texts.insert(RefusalText(TRefusal(R)));
  }
  EXPECT_EQ(int32_t(Names.size()), RefusalCount);
  EXPECT_EQ(int32_t(Texts.size()), RefusalCount);
  EXPECT_EQ(std::string(RefusalName(TRefusal(RefusalCount))), "unknown");
}

}  // namespace
