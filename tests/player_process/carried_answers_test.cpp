// What the host side carries to a player's process with a call and with a command's answer, on a
// real field and a real unit manager: each carried answer is the one its request gets at that
// moment, a unit of the enemies' list carries only what IEnemyWarUnit answers, and a player that
// asked nothing is carried nothing.
#include <gtest/gtest.h>

#include <set>

#include "match/uHostExports.h"
#include "model/uWarField.h"
#include "player_process/uCarriedAnswers.h"
#include "player_process/uPlayerHost.h"
#include "rules/uUnitManager.h"

namespace {

TQueries Queries(std::initializer_list<TMethod> Methods) {
  TQueries Set = 0;
  for (const TMethod Method : Methods)
    Set |= QueryBit(Method);
  return Set;
}

const TQueries EveryQuery = ~TQueries(0);

// Team 1's tank on (3, 1) and soldier on (0, 6), team 2's soldier on (5, 1) in the tank's sight
// and team 2's tank far off on (7, 7); team 1 has the turn.
class CarriedAnswersTest : public ::testing::Test {
 protected:
  CarriedAnswersTest() {
    LayStandardMap(*Field);
    Manager->AddUnit(utTank, {3, 1}, 1);
    Manager->AddUnit(utSoldier, {0, 6}, 1);
    Manager->AddUnit(utSoldier, {5, 1}, 2);
    Manager->AddUnit(utTank, {7, 7}, 2);
    SetMatchUnitManager(Manager);
    Manager->SetTeamTurn(1);
    Lent = {Host.LendList(&Manager->GetTeamUnitsList(1)),
            Host.LendList(&Manager->GetVisibleUnitsList(1)), Host.LendField(Field)};
  }
  ~CarriedAnswersTest() override { SetMatchUnitManager(nullptr); }

  // Carries, then asks each carried request anew: the answers must be the same.
  void ExpectCarriedAsAsked(TQueries Asked, bool WithGround) {
    CarryAnswers(Host, Lent, Asked, WithGround, Carried);
    for (uint32_t I = 0; I < Carried.Count; ++I) {
      const TCarriedAnswer& Each = Carried.Answers[I];
      const TAnswer Asked = Host.Answer(Each.Request());
      const TAnswer Kept = Each.Answer();
      SCOPED_TRACE(DescribeCall(Each.Request(), Asked));
      EXPECT_EQ(Kept.Values, Asked.Values);
      EXPECT_EQ(Kept.Objects[0], Asked.Objects[0]);
    }
  }

  std::set<TMethod> CarriedMethods() const {
    std::set<TMethod> Methods;
    for (uint32_t I = 0; I < Carried.Count; ++I)
      Methods.insert(Carried.Answers[I].Method);
    return Methods;
  }

  TWarField* Field = new TWarField(8, 8);
  TUnitManager* Manager = new TUnitManager(Field);
  TPlayerHost Host;
  std::array<THandle, 3> Lent{};
  TCarriedAnswers Carried{};
};

TEST_F(CarriedAnswersTest, EachCarriedAnswerIsTheAnswerOfItsRequest) {
  ExpectCarriedAsAsked(EveryQuery, /*WithGround=*/true);
  EXPECT_EQ(CarriedMethods().count(TMethod::Terrain), 1u);
  // The tank moves: its cell and move points change, and what is carried with the command's
  // answer is the game as it stands then.
  const THandle Tank = Host.LendUnit(Manager->GetUnitsList().Item(0));
  ASSERT_TRUE(Host.Answer(TRequest{TMethod::Move, Tank, {dUp, 0, 0}, {}}).Values[0]);
  ExpectCarriedAsAsked(EveryQuery, /*WithGround=*/false);
  EXPECT_EQ(CarriedMethods().count(TMethod::Terrain), 0u);
}

TEST_F(CarriedAnswersTest, WhatIsCarriedFollowsWhatThePlayerAsked) {
  CarryAnswers(Host, Lent, 0, /*WithGround=*/false, Carried);
  EXPECT_EQ(Carried.Count, 0u) << "a player that asks nothing is carried nothing";

  CarryAnswers(Host, Lent, Queries({TMethod::Health}), /*WithGround=*/false, Carried);
  EXPECT_EQ(CarriedMethods(), (std::set<TMethod>{TMethod::Count, TMethod::Item, TMethod::Health}));

  // Health is no query of IEnemyWarUnit: the enemies' units carry the queries they answer.
  CarryAnswers(Host, Lent, EveryQuery, /*WithGround=*/false, Carried);
  const THandle Enemy = Host.LendUnit(Manager->GetUnitsList().Item(2));
  std::set<TMethod> OfTheEnemy;
  for (uint32_t I = 0; I < Carried.Count; ++I)
    if (Carried.Answers[I].Object == Enemy) OfTheEnemy.insert(Carried.Answers[I].Method);
  EXPECT_EQ(OfTheEnemy,
            (std::set<TMethod>{TMethod::GetCoordinate, TMethod::GetHealth, TMethod::GetUnitType}));
}

}  // namespace
