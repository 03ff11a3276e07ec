// The one description of what crosses the player boundary: every call a player can make on the
// objects it is lent (units, the field, the two lists) and on the host export "GetUnits", with
// its arguments and its answer. The player side's stand-ins, the host side that answers through
// the real objects, the trace and every wire encoding are all made from the lists below, so a new
// method is one new line here.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "plugin_api/uInterface.h"

// A number that names one object the host has lent to one player; 0 names nothing (null).
// Handles are never reused, so a stale one names nothing rather than something else.
using THandle = uint32_t;

// What kind of object a handle names, or what a request is addressed to.
enum class TTarget : uint8_t {
  Unit,       // IWarUnit (an enemy is lent as IEnemyWarUnit, the same object)
  Field,      // IWarField
  OwnList,    // IWarUnitList, lent for one entry call
  EnemyList,  // IEnemyUnitList, lent for one entry call
  Host,       // the host export "GetUnits"; Object is 0
};

// The plain methods: one call on the real object, arguments and answer by value.
// R(Method, Target, Interface, Answer, (Parameters), (Arguments))
#define ARENA_UNIT_METHODS(R)                                        \
  R(GetCoordinate, Unit, IEnemyWarUnit, TPoint, (), ())              \
  R(GetHealth, Unit, IEnemyWarUnit, int32_t, (), ())                 \
  R(GetUnitType, Unit, IEnemyWarUnit, TWarUnitType, (), ())          \
  R(Place, Unit, IWarUnit, bool, (TPoint Coordinate), (Coordinate))  \
  R(Move, Unit, IWarUnit, bool, (TDirection Direction), (Direction)) \
  R(Shoot, Unit, IWarUnit, bool, (int32_t X, int32_t Y), (X, Y))     \
  R(MovePoints, Unit, IWarUnit, int32_t, (), ())                     \
  R(ShotPower, Unit, IWarUnit, int32_t, (), ())                      \
  R(UnitState, Unit, IWarUnit, TUnitState, (), ())                   \
  R(Team, Unit, IWarUnit, int32_t, (), ())                           \
  R(Health, Unit, IWarUnit, int32_t, (), ())                         \
  R(UnitType, Unit, IWarUnit, TWarUnitType, (), ())                  \
  R(IsPlaced, Unit, IWarUnit, bool, (), ())

#define ARENA_FIELD_METHODS(R)                 \
  R(Height, Field, IWarField, int32_t, (), ()) \
  R(Width, Field, IWarField, int32_t, (), ())  \
  R(Terrain, Field, IWarField, TTerrain, (int32_t X, int32_t Y), (X, Y))

#define ARENA_PLAIN_METHODS(R) ARENA_UNIT_METHODS(R) ARENA_FIELD_METHODS(R)

// The methods that change the game. Between two of them, within one entry call, nothing else
// does (one call at a time, the other players wait), so every other plain method, Count and Item
// answer the same again: a player's side may keep those answers until the next change.
#define ARENA_COMMANDS(R) R(Place) R(Move) R(Shoot)

// The methods whose answers cannot change during a match at all (the field's size and ground, a
// unit's team and kind, which it has from its making on, before any player sees it): a player's
// side may keep those answers for the whole match.
#define ARENA_FIXED_METHODS(R) R(Height) R(Width) R(Terrain) R(Team) R(UnitType)

// The methods through which objects cross, each answered by the host side in a way of its own:
//   QueryInterface  Unit or Field; Arguments[0] 1 when the player passed a holder, IID set;
//                   Values[0] the status, Objects[0] the object stored in the holder
//   AddRef, Release Unit or Field; Values[0] the count answered (as an unsigned number)
//   Count           OwnList or EnemyList; Values[0] the number of entries
//   Item            OwnList or EnemyList; Arguments[0] the index; Objects[0] the entry, or 0
//   GetUnits        Host; Arguments[0..2] 1 for each holder passed (own list, enemy list,
//                   field); Objects[0..2] what each holder received
#define ARENA_OBJECT_METHODS(R) \
  R(QueryInterface)             \
  R(AddRef)                     \
  R(Release)                    \
  R(Count)                      \
  R(Item)                       \
  R(GetUnits)

enum class TMethod : uint8_t {
#define ARENA_ENUM_PLAIN(Method, Target, Interface, Answer, Parameters, Arguments) Method,
#define ARENA_ENUM_OBJECT(Method) Method,
  ARENA_PLAIN_METHODS(ARENA_ENUM_PLAIN) ARENA_OBJECT_METHODS(ARENA_ENUM_OBJECT)
#undef ARENA_ENUM_PLAIN
#undef ARENA_ENUM_OBJECT
};

constexpr size_t MethodCount = size_t(TMethod::GetUnits) + 1;

// One call, as it crosses. Trivially copyable, so that it can lie in shared memory as it is.
// Arguments hold the parameters in order: an integer or an enumeration's value in one entry, a
// TPoint in two (X, Y).
struct TRequest {
  TMethod Method;
  THandle Object;
  std::array<int32_t, 3> Arguments;
  TGUID IID;  // QueryInterface only
};

// The answer to one call. Values hold the answer as the arguments hold the parameters.
struct TAnswer {
  std::array<int32_t, 3> Values;
  std::array<THandle, 3> Objects;
};

static_assert(std::is_trivially_copyable_v<TRequest> && std::is_trivially_copyable_v<TAnswer>);

// The shape of a method, for encodings and traces that need names and kinds of values.
enum class TValueKind : uint8_t {
  None,
  Integer,    // int32_t
  Count,      // uint32_t (reference counts)
  Boolean,    // 0 or 1
  Point,      // two integers
  UnitType,   // TWarUnitType
  Direction,  // TDirection
  Terrain,    // TTerrain
  UnitState,  // TUnitState
  Status,     // S_OK or E_NOINTERFACE
  Guid,       // an interface identifier
  Holder,     // whether an out-parameter was passed (0 or 1)
  Object,     // a handle
};

struct TMethodShape {
  std::string_view Name;                 // the method's name in the player header
  std::array<TTarget, 2> Targets;        // what it may be addressed to (twice when only one)
  std::array<TValueKind, 3> Parameters;  // None after the last
  std::array<TValueKind, 3> Answers;     // None after the last
  // Answers the same until the next command or the end of the call (see ARENA_COMMANDS);
  // false for the commands and for the methods that move references.
  bool Repeatable;
  // Answers the same for the whole match (see ARENA_FIXED_METHODS).
  bool Fixed = false;
};

const TMethodShape& MethodShape(TMethod Method);
// Whether the method changes the game (see ARENA_COMMANDS).
bool IsCommand(TMethod Method);
std::optional<TMethod> MethodByName(std::string_view Name);
bool Addresses(TMethod Method, TTarget Target);

// One line for a trace: "Move(7, dRight) -> true", "Item(3, 0) -> #12".
std::string DescribeCall(const TRequest& Request, const TAnswer& Answer);

// --- Encoding of plain values ------------------------------------------------------------------
// The player side encodes what its caller passed, the host side decodes and checks it: a value
// that does not fit the parameter's type is refused before any real object is called.

template <class T>
constexpr size_t SlotsOf() {
  return std::is_same_v<T, TPoint> ? 2 : 1;
}

template <class T>
void EncodeValue(const T& Value, int32_t* Slots) {
  if constexpr (std::is_same_v<T, TPoint>) {
    Slots[0] = Value.X;
    Slots[1] = Value.Y;
  } else {
    Slots[0] = static_cast<int32_t>(Value);
  }
}

// False when the slots hold no value of T (an enumeration's value outside its byte).
template <class T>
bool DecodeValue(const int32_t* Slots, T& Value) {
  if constexpr (std::is_same_v<T, TPoint>) {
    Value = TPoint{Slots[0], Slots[1]};
  } else if constexpr (std::is_same_v<T, bool>) {
    if (Slots[0] != 0 && Slots[0] != 1) return false;
    Value = Slots[0] == 1;
  } else if constexpr (std::is_enum_v<T>) {
    if (Slots[0] < 0 || Slots[0] > 255) return false;
    Value = static_cast<T>(Slots[0]);
  } else {
    Value = static_cast<T>(Slots[0]);
  }
  return true;
}

// What a call answers when it cannot be carried out: the object named no object of its kind, or
// an argument fit no value. These are the answers of a hidden unit and a refused command.
template <class T>
T RefusedAnswer() {
  if constexpr (std::is_same_v<T, TPoint>)
    return TPoint{-1, -1};
  else if constexpr (std::is_same_v<T, bool>)
    return false;
  else if constexpr (std::is_enum_v<T>)
    return static_cast<T>(0);
  else
    return static_cast<T>(-1);
}

template <class... T>
bool DecodeAll([[maybe_unused]] const int32_t* Slots, T&... Values) {
  [[maybe_unused]] size_t At = 0;
  return ((DecodeValue(Slots + std::exchange(At, At + SlotsOf<T>()), Values)) && ...);
}

template <class... T>
void EncodeAll([[maybe_unused]] int32_t* Slots, const T&... Values) {
  [[maybe_unused]] size_t At = 0;
  (EncodeValue(Values, Slots + std::exchange(At, At + SlotsOf<T>())), ...);
}
