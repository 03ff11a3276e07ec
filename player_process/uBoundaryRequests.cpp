/*
 * Builds one compile-time table, indexed by TMethod, from the method lists: names, targets, and
 * the kinds of parameters and answers. Lookups by method, name and target all read this table, so
 * its rows must stand in the order of the enumeration. The trace text walks the same kinds to
 * learn how many slots and handles each value takes from a request or an answer.
 */
#include "player_process/uBoundaryRequests.h"

#include <cstdio>

#include "model/uTerrains.h"
#include "model/uUnitKinds.h"

namespace {

// A type without a branch here gives None, which ends a value list early, so a new parameter or
// answer type needs its own line.
template <class T>
constexpr TValueKind KindOf() {
  if constexpr (std::is_same_v<T, bool>) return TValueKind::Boolean;
  if constexpr (std::is_same_v<T, TPoint>) return TValueKind::Point;
  if constexpr (std::is_same_v<T, TWarUnitType>) return TValueKind::UnitType;
  if constexpr (std::is_same_v<T, TDirection>) return TValueKind::Direction;
  if constexpr (std::is_same_v<T, TTerrain>) return TValueKind::Terrain;
  if constexpr (std::is_same_v<T, TUnitState>) return TValueKind::UnitState;
  if constexpr (std::is_same_v<T, int32_t>) return TValueKind::Integer;
  return TValueKind::None;
}

template <class F>
struct TSignature;
template <class Answer, class... Parameters>
struct TSignature<Answer(Parameters...)> {
  // Keeps the fold below inside its three entries. It counts parameters, not slots: a TPoint is
  // one parameter but takes two of the three argument slots.
  static_assert(sizeof...(Parameters) <= 3);
  static constexpr std::array<TValueKind, 3> ParameterKinds() {
    // Zeroed entries read as None, so unused places already end the list. The fold runs left to
    // right: Shoot's two int32_t give Integer, Integer, None.
    std::array<TValueKind, 3> Kinds{};
    size_t At = 0;
    ((Kinds[At++] = KindOf<Parameters>()), ...);
    return Kinds;
  }
};

using K = TValueKind;
using T = TTarget;

// Expands to a comparison with "Place", "Move" and "Shoot", each followed by ||; the closing false
// completes the last one. It takes a name because the table rows are built from stringized
// methods.
constexpr bool IsCommand(std::string_view Name) {
#define ARENA_NAME_IS(Method) Name == #Method ||
  return ARENA_COMMANDS(ARENA_NAME_IS) false;
#undef ARENA_NAME_IS
}

constexpr bool IsFixed(std::string_view Name) {
#define ARENA_NAME_IS(Method) Name == #Method ||
  return ARENA_FIXED_METHODS(ARENA_NAME_IS) false;
#undef ARENA_NAME_IS
}

constexpr TMethodShape Shapes[] = {
#define ARENA_SHAPE_PLAIN(Method, Target, Interface, Answer, Parameters, Arguments) \
  {#Method,                                                                         \
   {T::Target, T::Target},                                                          \
   TSignature<Answer Parameters>::ParameterKinds(),                                 \
   {KindOf<Answer>(), K::None, K::None},                                            \
   !IsCommand(#Method),                                                             \
   IsFixed(#Method)},
    ARENA_PLAIN_METHODS(ARENA_SHAPE_PLAIN)
#undef ARENA_SHAPE_PLAIN
        {"QueryInterface",
         {T::Unit, T::Field},
         {K::Guid, K::Holder},
         {K::Status, K::Object},
         false},
    {"AddRef", {T::Unit, T::Field}, {}, {K::Count}, false},
    {"Release", {T::Unit, T::Field}, {}, {K::Count}, false},
    {"Count", {T::OwnList, T::EnemyList}, {}, {K::Integer}, true},
    {"Item", {T::OwnList, T::EnemyList}, {K::Integer}, {K::Object}, true},
    {"GetUnits",
     {T::Host, T::Host},
     {K::Holder, K::Holder, K::Holder},
     {K::Object, K::Object, K::Object},
     false},
};
// Catches a missing or surplus row, but not two swapped ones: the handwritten rows must keep the
// order of ARENA_OBJECT_METHODS.
static_assert(std::size(Shapes) == MethodCount, "one shape for every method");

// A value without a name is printed as its number. The sign is tested before the cast, which would
// turn a negative value into a huge index.
std::string Named(int32_t Value, std::span<const char* const> Names) {
  if (Value >= 0 && size_t(Value) < Names.size()) return Names[size_t(Value)];
  return std::to_string(Value);
}

std::string Named(int32_t Value, std::initializer_list<const char*> Names) {
  return Named(Value, std::span<const char* const>(Names.begin(), Names.size()));
}

std::string GuidText(const TGUID& IID) {
  if (IID == IID_IWarUnit) return "IID_IWarUnit";
  if (IID == IID_IEnemyWarUnit) return "IID_IEnemyWarUnit";
  if (IID == IID_IWarField) return "IID_IWarField";
  // The text takes 38 characters with its braces and dashes, plus the terminating zero.
  char Text[40];
  std::snprintf(Text, sizeof Text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", IID.D1,
                IID.D2, IID.D3, IID.D4[0], IID.D4[1], IID.D4[2], IID.D4[3], IID.D4[4], IID.D4[5],
                IID.D4[6], IID.D4[7]);
  return Text;
}

std::string ObjectText(THandle Handle) {
  return Handle ? "#" + std::to_string(Handle) : "null";
}

// One value of Kind, taken from the slots it occupies.
std::string ValueText(TValueKind Kind, const int32_t*& Slots, const THandle*& Objects,
                      const TGUID& IID) {
  // The cursors belong to the caller, and each case moves them by what its value occupies: two
  // slots for Point, one handle for Object, nothing for Guid, which comes from IID. A wrong step
  // would shift the values after it.
  switch (Kind) {
    case K::None:
      return "";
    case K::Integer:
      return std::to_string(*Slots++);
    case K::Count:
      // The count travels in a signed slot; the cast restores it, so -1 prints as 4294967295.
      return std::to_string(uint32_t(*Slots++));
    case K::Boolean:
      return *Slots++ ? "true" : "false";
    case K::Point: {
      const std::string Text =
          "(" + std::to_string(Slots[0]) + ", " + std::to_string(Slots[1]) + ")";
      Slots += 2;
      return Text;
    }
    case K::UnitType:
      return Named(*Slots++, KindNames());
    case K::Direction:
      return Named(*Slots++, {"dRight", "dLeft", "dUp", "dDown"});
    case K::Terrain:
      return Named(*Slots++, TerrainNames());
    case K::UnitState:
      return Named(*Slots++, {"usReady", "usMoved", "usDone"});
    case K::Status:
      return *Slots++ == S_OK ? "S_OK" : "E_NOINTERFACE";
    case K::Guid:
      return GuidText(IID);
    case K::Holder:
      return *Slots++ ? "holder" : "null";
    case K::Object:
      return ObjectText(*Objects++);
  }
  return "";
}

std::string ValueList(const std::array<TValueKind, 3>& Kinds, const int32_t* Slots,
                      const THandle* Objects, const TGUID& IID) {
  std::string Text;
  for (TValueKind Kind : Kinds) {
    if (Kind == K::None) break;
    if (!Text.empty()) Text += ", ";
    Text += ValueText(Kind, Slots, Objects, IID);
  }
  return Text;
}

}  // namespace

bool IsCommand(TMethod Method) {
#define ARENA_METHOD_IS(Name) Method == TMethod::Name ||
  return ARENA_COMMANDS(ARENA_METHOD_IS) false;
#undef ARENA_METHOD_IS
}

// A value outside the enumeration gets the last row, so the reference is valid for any input. A
// caller that must tell such a value apart has to check it itself, as Addresses does.
const TMethodShape& MethodShape(TMethod Method) {
  return Shapes[size_t(Method) < MethodCount ? size_t(Method) : size_t(TMethod::GetUnits)];
}

std::optional<TMethod> MethodByName(std::string_view Name) {
  // A row's index is its enumeration value, so the position of the exact, case-sensitive match is
  // the answer.
  for (size_t I = 0; I < MethodCount; ++I)
    if (Shapes[I].Name == Name) return TMethod(I);
  return std::nullopt;
}

bool Addresses(TMethod Method, TTarget Target) {
  if (size_t(Method) >= MethodCount) return false;
  const auto& Targets = Shapes[size_t(Method)].Targets;
  // A method with a single target holds it twice, so both entries can be compared without a
  // special case.
  return Targets[0] == Target || Targets[1] == Target;
}

// Object 7, Move, Arguments[0] 0 and Values[0] 1 give "#7.Move(dRight) -> true". A zero handle
// reads "null." before the name, and GetUnits has no prefix, being addressed to the host.
std::string DescribeCall(const TRequest& Request, const TAnswer& Answer) {
  const TMethodShape& Shape = MethodShape(Request.Method);
  std::string Text = Request.Method == TMethod::GetUnits ? "" : ObjectText(Request.Object) + ".";
  Text += std::string(Shape.Name) + "(";
  // The null handle pointer is never read, because no row has Object among its parameters.
  Text += ValueList(Shape.Parameters, Request.Arguments.data(), nullptr, Request.IID);
  Text += ") -> ";
  Text += ValueList(Shape.Answers, Answer.Values.data(), Answer.Objects.data(), Request.IID);
  return Text;
}
