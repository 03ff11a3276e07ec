// The description of the boundary's requests: every method found by its name, addressed to the
// objects that have it, and plain values encoded and decoded as they cross.
#include <gtest/gtest.h>

#include "player_process/uBoundaryRequests.h"

namespace {

// Checks the tables and conversions that requests rely on when they cross as numbers. MethodShape
// gives a method's name and the kinds of its parameters and answers, MethodByName leads back from
// the name, and Addresses tells whether a target has the method. Values travel in int32_t slots,
// and decoding can refuse a slot. The round trip over all methods also proves their names
// distinct, since a shared name would lead one of them back to the other.
TEST(BoundaryRequests, EveryMethodIsFoundByItsNameAndHasItsTargets) {
  for (size_t I = 0; I < MethodCount; ++I) {
    const TMethod Method = TMethod(I);
    EXPECT_EQ(MethodByName(MethodShape(Method).Name), Method) << MethodShape(Method).Name;
  }
  EXPECT_FALSE(MethodByName("Proceed2"));
  struct TCase {
    TMethod Method;
    TTarget Target;
    bool Addressed;
  };
  // Lists are not released, unlike the field and units. The last row casts a bare number to
  // TMethod and expects a plain false.
  const TCase Cases[] = {
      {TMethod::Move, TTarget::Unit, true},
      {TMethod::Move, TTarget::Field, false},
      {TMethod::Terrain, TTarget::Field, true},
      {TMethod::Release, TTarget::Field, true},
      {TMethod::Release, TTarget::Unit, true},
      {TMethod::Release, TTarget::OwnList, false},
      {TMethod::Item, TTarget::EnemyList, true},
      {TMethod::GetUnits, TTarget::Host, true},
      {TMethod::GetHealth, TTarget::EnemyList, false},
      {TMethod(200), TTarget::Unit, false},
  };
  for (const TCase& Case : Cases)
    EXPECT_EQ(Addresses(Case.Method, Case.Target), Case.Addressed) << int(Case.Method);
}

TEST(BoundaryRequests, ShapesFollowTheHeadersSignatures) {
  // Comparing the whole array also fixes the count: the closing None says that Shoot takes two
  // parameters, not three.
  EXPECT_EQ(MethodShape(TMethod::Shoot).Parameters,
            (std::array{TValueKind::Integer, TValueKind::Integer, TValueKind::None}));
  EXPECT_EQ(MethodShape(TMethod::Place).Parameters[0], TValueKind::Point);
  EXPECT_EQ(MethodShape(TMethod::Move).Parameters[0], TValueKind::Direction);
  EXPECT_EQ(MethodShape(TMethod::GetCoordinate).Answers[0], TValueKind::Point);
  EXPECT_EQ(MethodShape(TMethod::Terrain).Answers[0], TValueKind::Terrain);
  EXPECT_EQ(MethodShape(TMethod::IsPlaced).Answers[0], TValueKind::Boolean);
}

TEST(BoundaryRequests, ValuesThatFitNoParameterAreRefused) {
  int32_t Slots[3] = {};
  // The point and the direction together fill the three slots. The negative coordinate must
  // survive, as decoding does not check points against a field.
  EncodeAll(Slots, TPoint{-5, 7}, dDown);
  TPoint Point{};
  TDirection Direction{};
  ASSERT_TRUE(DecodeAll(Slots, Point, Direction));
  EXPECT_EQ(Point, (TPoint{-5, 7}));
  EXPECT_EQ(Direction, dDown);
  struct TCase {
    int32_t Slot;
    bool AsDirection;
    bool AsBoolean;
  };
  // A direction is accepted from 0 to 255 and a boolean only as 0 or 1, so 7 passes as the first
  // and fails as the second.
  const TCase Cases[] = {{0, true, true},    {1, true, true},     {7, true, false},
                         {255, true, false}, {256, false, false}, {-1, false, false}};
  for (const TCase& Case : Cases) {
    bool Flag = false;
    EXPECT_EQ(DecodeValue(&Case.Slot, Direction), Case.AsDirection) << Case.Slot;
    EXPECT_EQ(DecodeValue(&Case.Slot, Flag), Case.AsBoolean) << Case.Slot;
  }
  // These match what a unit answers to a viewer who may not see it.
  EXPECT_EQ(RefusedAnswer<TPoint>(), (TPoint{-1, -1}));
  EXPECT_EQ(RefusedAnswer<int32_t>(), -1);
  EXPECT_EQ(RefusedAnswer<TWarUnitType>(), utError);
  EXPECT_FALSE(RefusedAnswer<bool>());
}

}  // namespace
