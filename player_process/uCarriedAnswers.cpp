#include "player_process/uCarriedAnswers.h"

#include <cstdint>
#include <optional>
#include <type_traits>

#include "player_process/uPlayerHost.h"

namespace {

// The queries a unit of a list answers: every repeatable one of a unit of one's own, an enemy's
// of IEnemyWarUnit only.
TQueries UnitQueries(bool Enemy) {
  TQueries Queries = 0;
#define ARENA_UNIT_QUERY(Method, Target, Interface, Answer, Parameters, Arguments) \
  if (MethodShape(TMethod::Method).Repeatable &&                                   \
      (!Enemy || std::is_same_v<Interface, IEnemyWarUnit>))                        \
    Queries |= QueryBit(TMethod::Method);
  ARENA_UNIT_METHODS(ARENA_UNIT_QUERY)
#undef ARENA_UNIT_QUERY
  return Queries;
}

class TCarrier {
 public:
  TCarrier(TPlayerHost& Host, TCarriedAnswers& Carried) : FHost(Host), FCarried(Carried) {
    FCarried.Count = 0;
  }

  // The answer carried, or nothing when there is no room left or the arguments do not fit.
  std::optional<TAnswer> Carry(TMethod Method, THandle Object, int32_t First = 0,
                               int32_t Second = 0) {
    const auto Fits = [](int32_t Argument) { return Argument >= 0 && Argument <= UINT8_MAX; };
    if (FCarried.Count == MostCarried || !Fits(First) || !Fits(Second)) return std::nullopt;
    const TAnswer Answer = FHost.Look(TRequest{Method, Object, {First, Second, 0}, {}});
    const bool Handle = MethodShape(Method).Answers[0] == TValueKind::Object;
    FCarried.Answers[FCarried.Count++] = {
        Method,
        {uint8_t(First), uint8_t(Second)},
        Object,
        {Handle ? int32_t(Answer.Objects[0]) : Answer.Values[0], Handle ? 0 : Answer.Values[1]}};
    return Answer;
  }

  // The list's Count and Items, and of its units those of Queries that Asked has, where it has
  // any of them.
  void CarryList(THandle List, TQueries Queries, TQueries Asked) {
    const TQueries Wanted = Queries & Asked;
    const bool Listed = Asked & (QueryBit(TMethod::Count) | QueryBit(TMethod::Item));
    if (List == 0 || (Wanted == 0 && !Listed)) return;
    const std::optional<TAnswer> Count = Carry(TMethod::Count, List);
    if (!Count) return;
    for (int32_t Index = 0; Index < Count->Values[0]; ++Index) {
      const std::optional<TAnswer> Item = Carry(TMethod::Item, List, Index);
      if (!Item) return;
      const THandle Unit = Item->Objects[0];
      if (Unit == 0) continue;
      for (size_t Query = 0; Query < MethodCount; ++Query)
        if ((Wanted & QueryBit(TMethod(Query))) && !Carry(TMethod(Query), Unit)) return;
    }
  }

  void CarryGround(THandle Field) {
    const std::optional<TAnswer> Width = Carry(TMethod::Width, Field);
    const std::optional<TAnswer> Height = Carry(TMethod::Height, Field);
    if (!Width || !Height) return;
    for (int32_t Y = 0; Y < Height->Values[0]; ++Y)
      for (int32_t X = 0; X < Width->Values[0]; ++X)
        if (!Carry(TMethod::Terrain, Field, X, Y)) return;
  }

 private:
  TPlayerHost& FHost;
  TCarriedAnswers& FCarried;
};

}  // namespace

void CarryAnswers(TPlayerHost& Host, const std::array<THandle, 3>& Lent, TQueries Asked,
                  bool WithGround, TCarriedAnswers& Carried) {
  TCarrier Carrier(Host, Carried);
  static const TQueries OwnQueries = UnitQueries(false), EnemyQueries = UnitQueries(true);
  Carrier.CarryList(Lent[0], OwnQueries, Asked);
  Carrier.CarryList(Lent[1], EnemyQueries, Asked);
  if (WithGround && Lent[2] != 0) Carrier.CarryGround(Lent[2]);
}
