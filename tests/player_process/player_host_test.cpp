// The host side of the player boundary, driven by requests as a player process sends them, on a
// real field and a real unit manager: every answer is the one the same call gets in process, and
// nothing a player sends (bad handles, wrong kinds, stale lists, values out of range, extra
// Release calls) does more than a refused command or a missing item.
#include <gtest/gtest.h>

#include <set>

#include "maps/uStandardMap.h"
#include "match/uHostExports.h"
#include "model/uWarField.h"
#include "player_process/uCarriedAnswers.h"
#include "player_process/uPlayerHost.h"
#include "rules/uUnitManager.h"

namespace {

// Arguments left out become zeros: a call given {300} sends 300, 0, 0, and one given none sends
// three zeros. The interface id stays empty here, as only Query fills it.
TRequest Call(TMethod Method, THandle Object, std::array<int32_t, 3> Arguments = {}) {
  return TRequest{Method, Object, Arguments, {}};
}

// The holder flag travels as the first argument, 1 or 0, and says whether the caller gave a place
// for the resulting object. The other two arguments stay zero.
TRequest Query(THandle Object, const TGUID& IID, bool Holder = true) {
  return TRequest{TMethod::QueryInterface, Object, {Holder ? 1 : 0, 0, 0}, IID};
}

// Team 1's tank on (3, 1) next to team 2's soldier on (5, 1), a team 2 tank far off on (7, 7);
// team 1 has the turn.
class PlayerHostTest : public ::testing::Test {
 protected:
  // The order of the AddUnit calls fixes the roster indexes the tests use: 0 is team 1's tank, 1
  // the near soldier, 2 the far tank. The turn is set before the lists are lent, so each test
  // starts inside a call for team 1 with live list handles.
  PlayerHostTest() {
    LayStandardMap(*Field);
    Manager->AddUnit(utTank, {3, 1}, 1);
    Manager->AddUnit(utSoldier, {5, 1}, 2);
    Manager->AddUnit(utTank, {7, 7}, 2);
    SetMatchUnitManager(Manager);
    Manager->SetTeamTurn(1);
    Own = Host.LendList(&Manager->GetTeamUnitsList(1));
    Enemies = Host.LendList(&Manager->GetVisibleUnitsList(1));
    FieldHandle = Host.LendField(Field);
  }
  // The manager was registered outside the fixture, so it is taken back here; otherwise the
  // registration would outlast the test that made it.
  ~PlayerHostTest() override { SetMatchUnitManager(nullptr); }

  IWarUnit* Roster(int32_t Index) { return Manager->GetUnitsList().Item(Index); }
  // Lends the unit anew each time, which the tests may do freely because a unit keeps one handle:
  // repeated calls for the same index compare equal.
  THandle UnitHandle(int32_t Index) { return Host.LendUnit(Roster(Index)); }
  TAnswer Ask(const TRequest& Request) { return Host.Answer(Request); }
  int32_t Value(const TRequest& Request) { return Ask(Request).Values[0]; }
  THandle Object(const TRequest& Request) { return Ask(Request).Objects[0]; }

  // Field must stay declared before Manager: members are initialised in the order of declaration,
  // and the manager is built from the field pointer.
  TWarField* Field = new TWarField(8, 8);
  TUnitManager* Manager = new TUnitManager(Field);
  TPlayerHost Host;
  // Zero is the null handle. The constructor body fills these in; the two list handles hold until
  // Host.EndCall(), after which they name nothing.
  THandle Own = 0, Enemies = 0, FieldHandle = 0;
};

// Every plain method on every unit and on the field, read through the boundary and directly.
TEST_F(PlayerHostTest, PlainQueriesAnswerWhatTheRealObjectsAnswer) {
  for (int32_t Index = 0; Index < 3; ++Index) {
    IWarUnit* Unit = Roster(Index);
    const THandle Handle = UnitHandle(Index);
    const TAnswer Point = Ask(Call(TMethod::GetCoordinate, Handle));
    EXPECT_EQ(Point.Values[0], Unit->GetCoordinate().X) << "unit " << Index;
    EXPECT_EQ(Point.Values[1], Unit->GetCoordinate().Y) << "unit " << Index;
    // The expected values are read from the real unit before any request is sent, and bools and
    // enums become int32_t, the form in which an answer carries them.
    const std::pair<TMethod, int32_t> Scalars[] = {
        {TMethod::GetHealth, Unit->GetHealth()},   {TMethod::GetUnitType, Unit->GetUnitType()},
        {TMethod::MovePoints, Unit->MovePoints()}, {TMethod::ShotPower, Unit->ShotPower()},
        {TMethod::UnitState, Unit->UnitState()},   {TMethod::Team, Unit->Team()},
        {TMethod::Health, Unit->Health()},         {TMethod::UnitType, Unit->UnitType()},
        {TMethod::IsPlaced, Unit->IsPlaced()},
    };
    for (const auto& [Method, Expected] : Scalars)
      EXPECT_EQ(Value(Call(Method, Handle)), Expected)
          << MethodShape(Method).Name << " of unit " << Index;
  }
  // The loop would also pass if both sides revealed the far tank, since it only compares them. The
  // literal -1 pins down that team 1 does not see its health.
  EXPECT_EQ(Value(Call(TMethod::GetHealth, UnitHandle(2))), -1) << "the far tank is hidden";
  EXPECT_EQ(Value(Call(TMethod::Height, FieldHandle)), 8);
  EXPECT_EQ(Value(Call(TMethod::Width, FieldHandle)), 8);
  // On an 8 by 8 field the indexes run from 0 to 7, so (8, 0) and (-1, 3) lie outside. They must
  // reach the same answer as a direct call, not a separate one of the boundary.
  for (const TPoint Cell : {TPoint{3, 3}, TPoint{3, 2}, TPoint{0, 0}, TPoint{8, 0}, TPoint{-1, 3}})
    EXPECT_EQ(Value(Call(TMethod::Terrain, FieldHandle, {Cell.X, Cell.Y})),
              Field->Terrain(Cell.X, Cell.Y));
}

TEST_F(PlayerHostTest, CommandsReachTheRulesAndRefusalsStayRefusals) {
  const THandle Tank = UnitHandle(0), Soldier = UnitHandle(1);
  struct TCase {
    const char* What;
    TRequest Request;
    int32_t Answer;
  };
  // The rows run in order on one game, so they cannot be shuffled: the refused commands must leave
  // the tank able to move, the move must come before the shot, and the shot uses up the turn. 300
  // does not fit in a byte; cut down to one it would turn into 44, a different request.
  const TCase Cases[] = {
      {"a direction beyond the byte is refused unseen", Call(TMethod::Move, Tank, {300}), 0},
      {"a byte that names no direction is refused by the rules", Call(TMethod::Move, Tank, {7}), 0},
      {"an enemy unit refuses commands", Call(TMethod::Move, Soldier, {dLeft}), 0},
      {"an enemy unit refuses to fire", Call(TMethod::Shoot, Soldier, {3, 1}), 0},
      {"a placed unit refuses Place", Call(TMethod::Place, Tank, {0, 0}), 0},
      {"the tank steps up", Call(TMethod::Move, Tank, {dUp}), 1},
      {"and fires at the soldier", Call(TMethod::Shoot, Tank, {5, 0}), 1},
      {"but only once", Call(TMethod::Shoot, Tank, {5, 0}), 0},
  };
  for (const TCase& Case : Cases)
    EXPECT_EQ(Value(Case.Request), Case.Answer) << Case.What;
  // One step up from (3, 1) gives (3, 0). Any other cell would mean that one of the refused moves
  // took effect as well.
  EXPECT_EQ(Roster(0)->GetCoordinate(), (TPoint{3, 0}));
  EXPECT_EQ(Roster(0)->UnitState(), usDone);
}

TEST_F(PlayerHostTest, NamesThatNameNothingGetTheRefusedAnswers) {
  const THandle Tank = UnitHandle(0);
  struct TCase {
    const char* What;
    TRequest Request;
    TAnswer Answer;
  };
  // The refused answer depends on the method asked: -1 in both coordinates for a position, -1 for
  // a unit's health, zero for counts, commands and items, and E_NOINTERFACE for an interface
  // query.
  const TAnswer Hidden{{-1, -1, 0}, {}};
  const TAnswer Nothing{{0, 0, 0}, {}};
  const TAnswer Refused{{-1, 0, 0}, {}};
  const TAnswer NoInterface{{E_NOINTERFACE, 0, 0}, {}};
  // The rows cover handles that name nothing, handles of the wrong kind and arguments out of
  // range. Own holds one unit, so index 1 is already the first past its end.
  const TCase Cases[] = {
      {"null", Call(TMethod::GetCoordinate, 0), Hidden},
      {"a handle never lent", Call(TMethod::GetCoordinate, 999), Hidden},
      {"the field as a unit", Call(TMethod::Health, FieldHandle), Refused},
      {"a list as a unit", Call(TMethod::Move, Own, {dUp}), Nothing},
      {"a unit as the field", Call(TMethod::Terrain, Tank, {0, 0}), Nothing},
      {"a unit as a list", Call(TMethod::Count, Tank), Nothing},
      {"the field as a list", Call(TMethod::Item, FieldHandle, {0}), Nothing},
      {"a list's reference count", Call(TMethod::AddRef, Own), Nothing},
      {"a list's interfaces", Query(Enemies, IID_IWarUnit), NoInterface},
      {"an index past the end", Call(TMethod::Item, Own, {1}), Nothing},
      {"a negative index", Call(TMethod::Item, Enemies, {-1}), Nothing},
      {"a method number past the last", Call(TMethod(200), Tank), Nothing},
  };
  // Whole arrays are compared, so a stray value or handle in a slot the method does not use fails
  // too.
  for (const TCase& Case : Cases) {
    const TAnswer Answer = Ask(Case.Request);
    EXPECT_EQ(Answer.Values, Case.Answer.Values) << Case.What;
    EXPECT_EQ(Answer.Objects, Case.Answer.Objects) << Case.What;
  }
}

TEST_F(PlayerHostTest, ListsAreLiveDuringTheCallAndNameNothingAfterIt) {
  EXPECT_EQ(Value(Call(TMethod::Count, Own)), 1);
  EXPECT_EQ(Object(Call(TMethod::Item, Own, {0})), UnitHandle(0)) << "one unit, one handle";
  ASSERT_EQ(Value(Call(TMethod::Count, Enemies)), 1);
  EXPECT_EQ(Object(Call(TMethod::Item, Enemies, {0})), UnitHandle(1));
  // The tank backs away out of sight: the enemy list is refilled in place.
  ASSERT_EQ(Value(Call(TMethod::Move, UnitHandle(0), {dLeft})), 1);
  // The same handle gave 1 before the move and is not lent again in between, so a count copied at
  // lending time would still say 1.
  EXPECT_EQ(Value(Call(TMethod::Count, Enemies)), 0) << "the refilled list is read live";
  Host.EndCall();
  EXPECT_EQ(Value(Call(TMethod::Count, Own)), 0) << "a list kept past its call";
  EXPECT_EQ(Object(Call(TMethod::Item, Own, {0})), 0u) << "a list kept past its call";
  // The list object is the same one as before EndCall, yet its handle must differ. If the old
  // number were used again, a player that kept it would reach the new call's list.
  const THandle Again = Host.LendList(&Manager->GetTeamUnitsList(1));
  EXPECT_NE(Again, Own) << "a new call lends the list under a new handle";
  EXPECT_EQ(Value(Call(TMethod::Count, Again)), 1);
}

TEST_F(PlayerHostTest, ReferenceCountsAreTheRealOnesAndExtraReleasesChangeNothing) {
  const THandle Tank = UnitHandle(0);
  // AddRef returns the count after adding, so one less is the count before it, and the Release
  // that follows restores it. With a Start of 2, the player's AddRef answers 3, its Release 2, and
  // each extra Release still 2.
  const uint32_t Start = Roster(0)->AddRef() - 1;
  Roster(0)->Release();
  EXPECT_EQ(uint32_t(Value(Call(TMethod::AddRef, Tank))), Start + 1);
  EXPECT_EQ(uint32_t(Value(Call(TMethod::Release, Tank))), Start);
  for (int Extra = 0; Extra < 3; ++Extra)
    EXPECT_EQ(uint32_t(Value(Call(TMethod::Release, Tank))), Start) << "an extra Release";
  const uint32_t FieldCount = Field->AddRef() - 1;
  Field->Release();
  // The player took no reference through this handle, so there is none to give back and the answer
  // is just the present count.
  EXPECT_EQ(uint32_t(Value(Call(TMethod::Release, FieldHandle))), FieldCount) << "never held";
  EXPECT_EQ(Host.HeldReferences(Tank), 0u);
  EXPECT_EQ(Roster(0)->Health(), 9) << "the unit lives on";
}

TEST_F(PlayerHostTest, QueryInterfaceLendsTheSameObjectWithAReference) {
  const THandle Soldier = UnitHandle(1);
  const TAnswer AsUnit = Ask(Query(Soldier, IID_IWarUnit));
  EXPECT_EQ(AsUnit.Values[0], S_OK);
  // The answer names the unit by the handle the player already has, not a second one, and records
  // one reference for it. The failed queries below must leave that record at 1.
  EXPECT_EQ(AsUnit.Objects[0], Soldier);
  EXPECT_EQ(Host.HeldReferences(Soldier), 1u);
  EXPECT_EQ(Value(Call(TMethod::MovePoints, Soldier)), -1) << "an enemy's move points";
  EXPECT_EQ(Value(Query(Soldier, IID_IEnemyWarUnit)), E_NOINTERFACE);
  EXPECT_EQ(Value(Query(Soldier, IID_IWarUnit, false)), E_NOINTERFACE) << "no holder, no answer";
  EXPECT_EQ(Host.HeldReferences(Soldier), 1u);
  const TAnswer AsField = Ask(Query(FieldHandle, IID_IWarField));
  EXPECT_EQ(AsField.Values[0], S_OK);
  EXPECT_EQ(AsField.Objects[0], FieldHandle);
  EXPECT_EQ(Value(Query(FieldHandle, IID_IWarUnit)), E_NOINTERFACE);
}

TEST_F(PlayerHostTest, GetUnitsLendsTheListsOfTheCallAndACountedField) {
  // The three arguments ask for the own list, the enemy list and the field, in that order. The
  // lists come back under the handles already lent, while the field gains one held reference each
  // time it is asked for: 1, then 2, then still 2 when nothing is requested.
  const TAnswer All = Ask(Call(TMethod::GetUnits, 0, {1, 1, 1}));
  EXPECT_EQ(All.Objects, (std::array<THandle, 3>{Own, Enemies, FieldHandle}));
  EXPECT_EQ(Host.HeldReferences(FieldHandle), 1u);
  const TAnswer FieldOnly = Ask(Call(TMethod::GetUnits, 0, {0, 0, 1}));
  EXPECT_EQ(FieldOnly.Objects, (std::array<THandle, 3>{0, 0, FieldHandle}));
  EXPECT_EQ(Host.HeldReferences(FieldHandle), 2u);
  const TAnswer None = Ask(Call(TMethod::GetUnits, 0, {0, 0, 0}));
  EXPECT_EQ(None.Objects, (std::array<THandle, 3>{}));
  EXPECT_EQ(Host.HeldReferences(FieldHandle), 2u);
}

TEST_F(PlayerHostTest, TheObserverSeesEveryRequestWithItsAnswer) {
  std::vector<std::string> Seen;
  Host.SetObserver([&](const TRequest& Request, const TAnswer& Answer) {
    Seen.push_back(DescribeCall(Request, Answer));
  });
  const THandle Tank = UnitHandle(0);
  Ask(Call(TMethod::Move, Tank, {dUp}));
  Ask(Call(TMethod::Item, Own, {0}));
  Ask(Query(Tank, IID_IWarUnit));
  Ask(Call(TMethod::GetUnits, 0, {1, 0, 1}));
  Ask(Call(TMethod::Terrain, FieldHandle, {3, 3}));
  // Handle numbers are the host's choice, so the expected texts are built from the handles and not
  // written out. UnitHandle lends without sending a request, so it adds no line to Seen.
  const std::string T = std::to_string(Tank), O = std::to_string(Own),
                    F = std::to_string(FieldHandle);
  EXPECT_EQ(Seen, (std::vector<std::string>{
                      "#" + T + ".Move(dUp) -> true",
                      "#" + O + ".Item(0) -> #" + T,
                      "#" + T + ".QueryInterface(IID_IWarUnit, holder) -> S_OK, #" + T,
                      "GetUnits(holder, null, holder) -> #" + O + ", null, #" + F,
                      "#" + F + ".Terrain(3, 3) -> tForest",
                  }));
}

TEST_F(PlayerHostTest, ALookAnswersAsTheCallUnseenByTheObserver) {
  int Seen = 0;
  // Two observers are set, one taking the request with its answer and one the request alone. Three
  // methods, each asked once, make 3 * 2 = 6; a look that reached either observer would raise the
  // count.
  Host.SetObserver([&](const TRequest&, const TAnswer&) { ++Seen; },
                   [&](const TRequest&) { ++Seen; });
  const THandle Tank = UnitHandle(0);
  for (const TMethod Method : {TMethod::GetCoordinate, TMethod::Health, TMethod::MovePoints}) {
    const TRequest Request = Call(Method, Tank);
    const TAnswer Looked = Host.Look(Request);
    EXPECT_EQ(Looked.Values, Ask(Request).Values) << MethodShape(Method).Name;
  }
  EXPECT_EQ(Seen, 6) << "each call seen before and after it, each look not at all";
}

// What the host side carries to a player's process with a call and with a command's answer:
// each carried answer is the one its request gets at that moment.
class CarriedAnswersTest : public PlayerHostTest {
 protected:
  // Sets all bits of the mask, so it goes on covering queries that are added later.
  static constexpr TQueries EveryQuery = ~TQueries(0);

  void Carry(TQueries Asked, bool WithGround) {
    CarryAnswers(Host, {Own, Enemies, FieldHandle}, Asked, WithGround, Carried);
  }

  // Carries, then asks each carried request anew: the answers must be the same.
  void ExpectCarriedAsAsked(TQueries Asked, bool WithGround) {
    // Carrying comes first and asking second, with no command in between, so both sides describe
    // the same state of the game. Inside the loop Asked is the fresh answer and hides the
    // parameter of that name.
    Carry(Asked, WithGround);
    for (uint32_t I = 0; I < Carried.Count; ++I) {
      const TCarriedAnswer& Each = Carried.Answers[I];
      const TAnswer Asked = Ask(Each.Request());
      SCOPED_TRACE(DescribeCall(Each.Request(), Asked));
      EXPECT_EQ(Each.Answer().Values, Asked.Values);
      EXPECT_EQ(Each.Answer().Objects[0], Asked.Objects[0]);
    }
  }

  // The methods carried, for Object only when it is given.
  std::set<TMethod> CarriedMethods(THandle Object = 0) const {
    // A set folds repeats together: a method carried for several units appears once, so a count of
    // 1 means carried at all, not carried once.
    std::set<TMethod> Methods;
    for (uint32_t I = 0; I < Carried.Count; ++I)
      if (Object == 0 || Carried.Answers[I].Object == Object)
        Methods.insert(Carried.Answers[I].Method);
    return Methods;
  }

  // Each Carry refills this one buffer, so a test must check what it holds before carrying again.
  TCarriedAnswers Carried{};
};

TEST_F(CarriedAnswersTest, EachCarriedAnswerIsTheAnswerOfItsRequest) {
  ExpectCarriedAsAsked(EveryQuery, /*WithGround=*/true);
  // Shows that the ground was included, and also that the comparison above had answers to go
  // through.
  EXPECT_EQ(CarriedMethods().count(TMethod::Terrain), 1u);
  // The tank moves: its cell and move points change, and what is carried with the command's
  // answer is the game as it stands then.
  ASSERT_EQ(Value(Call(TMethod::Move, UnitHandle(0), {dUp})), 1);
  ExpectCarriedAsAsked(EveryQuery, /*WithGround=*/false);
  EXPECT_EQ(CarriedMethods().count(TMethod::Terrain), 0u);
}

TEST_F(CarriedAnswersTest, WhatIsCarriedFollowsWhatThePlayerAsked) {
  Carry(0, /*WithGround=*/false);
  EXPECT_EQ(Carried.Count, 0u) << "a player that asks nothing is carried nothing";
  Carry(QueryBit(TMethod::Health), /*WithGround=*/false);
  // Only the Health bit was set, yet Count and Item come along, the calls through which a player
  // gets from a list to its units.
  EXPECT_EQ(CarriedMethods(), (std::set<TMethod>{TMethod::Count, TMethod::Item, TMethod::Health}));
  // Health is no query of IEnemyWarUnit: the enemy soldier carries the queries it answers.
  Carry(EveryQuery, /*WithGround=*/false);
  EXPECT_EQ(CarriedMethods(UnitHandle(1)),
            (std::set<TMethod>{TMethod::GetCoordinate, TMethod::GetHealth, TMethod::GetUnitType}));
}

}  // namespace
