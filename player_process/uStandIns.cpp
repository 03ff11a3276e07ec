#include "player_process/uStandIns.h"

#include <algorithm>
#include <cstring>

namespace {

TRequest Plain(TMethod Method, THandle Object) {
  return TRequest{Method, Object, {}, {}};
}

uint32_t CountOf(const std::optional<TAnswer>& Answer) {
  return Answer ? static_cast<uint32_t>(Answer->Values[0]) : 0;
}

// QueryInterface on either stand-in: the object the host stored is found by the identifier.
int32_t Query(TStandIns& Owner, THandle Handle, const TGUID& IID, void** Obj) {
  // The pointer itself stays on this side; the host learns only whether there is one.
  const std::optional<TAnswer> Answer =
      Owner.Ask(TRequest{TMethod::QueryInterface, Handle, {Obj ? 1 : 0, 0, 0}, IID});
  const int32_t Status = Answer ? Answer->Values[0] : E_NOINTERFACE;
  if (!Obj) return Status;
  *Obj = nullptr;
  if (Status != S_OK) return Status;
  // With any other identifier *Obj stays null, even when the status is S_OK.
  if (IID == IID_IWarUnit) *Obj = Owner.Unit(Answer->Objects[0]);
  if (IID == IID_IWarField) *Obj = Owner.Field(Answer->Objects[0]);
  return Status;
}

}  // namespace

// Mixes in every field that operator== compares; the multiplication between arguments makes their
// order count.
size_t TStandIns::TMemoHash::operator()(const TMemoKey& Key) const {
  size_t Hash = size_t(Key.Method) * 0x9E3779B97F4A7C15ull ^ Key.Object;
  for (const int32_t Argument : Key.Arguments)
    Hash = (Hash ^ uint32_t(Argument)) * 0x100000001B3ull;
  return Hash;
}

std::optional<TAnswer> TStandIns::Ask(const TRequest& Request) {
  // Held over the whole round trip, so a second thread waits instead of writing its request into
  // an exchange under way.
  const std::lock_guard Guard(FLock);
  if (!FInCall) return std::nullopt;
  const TMethodShape& Shape = MethodShape(Request.Method);
  const bool Repeatable = Shape.Repeatable;
  const TMemoKey Key{Request.Method, Request.Object, Request.Arguments};
  TMemo& Memo = Shape.Fixed ? FFixed : FMemo;
  // Such a request may change the game, so the answers in FMemo and any carried ones still unread
  // are dropped before it goes out. FFixed stays.
  if (!Repeatable) {
    FMemo.clear();
    FCarriedUnread = false;
  } else if (const std::optional<TAnswer> Answer = Kept(Memo, Key)) {
    return Answer;
  }
  TMessage& Message = FChannel.Message();
  Message.Kind = TMessageKind::Request;
  Message.Request = Request;
  FChannel.Pass();
  FChannel.AwaitAnswer();
  const TAnswer Answer = FChannel.Received().Answer;
  if (Repeatable) Memo.emplace(Key, Answer);
  // By now the flag is false, cleared above or in Kept; only a command's answer brings carried
  // answers to read.
  FCarriedUnread = IsCommand(Request.Method);
  return Answer;
}

// Looks in Memo, takes in the carried answers at most once per delivery, then looks again. Memo
// refers to FMemo or FFixed itself, so the second look sees what TakeCarried added.
std::optional<TAnswer> TStandIns::Kept(const TMemo& Memo, const TMemoKey& Key) {
  const auto Find = [&]() -> std::optional<TAnswer> {
    const auto Found = Memo.find(Key);
    return Found == Memo.end() ? std::nullopt : std::optional(Found->second);
  };
  if (std::optional<TAnswer> Answer = Find()) return Answer;
  // The carried answers are read only when the player asks: one that asks nothing pays nothing.
  if (!std::exchange(FCarriedUnread, false)) return std::nullopt;
  TakeCarried();
  return Find();
}

void TStandIns::TakeCarried() {
  const TCarriedAnswers& Carried = FChannel.Carried();
  // A Count above MostCarried is cut to it, which bounds the index into Answers.
  const uint32_t Count = std::min<uint32_t>(Carried.Count, MostCarried);
  for (uint32_t I = 0; I < Count; ++I) {
    const TCarriedAnswer& Each = Carried.Answers[I];
    const TMethodShape& Shape = MethodShape(Each.Method);
    // Ask looks up repeatable methods only, so another answer kept here would never be found.
    if (!Shape.Repeatable) continue;
    const TRequest Request = Each.Request();
    (Shape.Fixed ? FFixed : FMemo)
        .insert_or_assign(TMemoKey{Request.Method, Request.Object, Request.Arguments},
                          Each.Answer());
  }
}

// Answers from the previous call may be out of date, so FMemo starts empty; the carried answers
// that come with the call are left unread until a question needs them.
void TStandIns::BeginCall() {
  const std::lock_guard Guard(FLock);
  FInCall = true;
  FMemo.clear();
  FCarriedUnread = true;
}

// Taking FLock lets a request under way finish first. FInCall falls before the message is passed,
// so a thread that asks later gets nothing and cannot disturb it.
void TStandIns::EndCall(TMessageKind Kind, const std::string& Text) {
  const std::lock_guard Guard(FLock);
  FInCall = false;
  FMemo.clear();
  TMessage& Message = FChannel.Message();
  Message.Kind = Kind;
  // Leaves room for the terminator: a text exactly as long as the buffer loses its last byte.
  const size_t Length = std::min(Text.size(), Message.Text.size() - 1);
  std::memcpy(Message.Text.data(), Text.data(), Length);
  Message.Text[Length] = '\0';
  FChannel.Pass();
}

void TStandIns::GetUnits(const IWarUnitList** YourUnits, const IEnemyUnitList** EnemyUnits,
                         IWarField** WarField) {
  // Without an answer the handles are all 0, for which the lookups give null.
  const std::optional<TAnswer> Answer = Ask(TRequest{
      TMethod::GetUnits, 0, {YourUnits ? 1 : 0, EnemyUnits ? 1 : 0, WarField ? 1 : 0}, {}});
  const std::array<THandle, 3> Objects = Answer ? Answer->Objects : std::array<THandle, 3>{};
  if (YourUnits) *YourUnits = OwnList(Objects[0]);
  if (EnemyUnits) *EnemyUnits = EnemyList(Objects[1]);
  if (WarField) *WarField = Field(Objects[2]);
}

// Arguments brings its own parentheses, so it completes the make_tuple call. CallPlain encodes the
// tuple and supplies the refused answer when Ask has none.
#define ARENA_STAND_IN_BODY(Class, Method, Answer, Parameters, Arguments)                 \
  Answer Class::Method Parameters {                                                       \
    return FOwner.CallPlain<Answer>(TMethod::Method, FHandle, std::make_tuple Arguments); \
  }
#define ARENA_UNIT_BODY(Method, Target, Interface, Answer, Parameters, Arguments) \
  ARENA_STAND_IN_BODY(TUnitStandIn, Method, Answer, Parameters, Arguments)
#define ARENA_FIELD_BODY(Method, Target, Interface, Answer, Parameters, Arguments) \
  ARENA_STAND_IN_BODY(TFieldStandIn, Method, Answer, Parameters, Arguments)
ARENA_UNIT_METHODS(ARENA_UNIT_BODY)
ARENA_FIELD_METHODS(ARENA_FIELD_BODY)
#undef ARENA_UNIT_BODY
#undef ARENA_FIELD_BODY
#undef ARENA_STAND_IN_BODY

int32_t TUnitStandIn::QueryInterface(const TGUID& IID, void** Obj) {
  return Query(FOwner, FHandle, IID, Obj);
}
uint32_t TUnitStandIn::AddRef() {
  return CountOf(FOwner.Ask(Plain(TMethod::AddRef, FHandle)));
}
uint32_t TUnitStandIn::Release() {
  return CountOf(FOwner.Ask(Plain(TMethod::Release, FHandle)));
}

int32_t TFieldStandIn::QueryInterface(const TGUID& IID, void** Obj) {
  return Query(FOwner, FHandle, IID, Obj);
}
uint32_t TFieldStandIn::AddRef() {
  return CountOf(FOwner.Ask(Plain(TMethod::AddRef, FHandle)));
}
uint32_t TFieldStandIn::Release() {
  return CountOf(FOwner.Ask(Plain(TMethod::Release, FHandle)));
}

template <class T>
int32_t TListStandIn<T>::Count() const {
  const std::optional<TAnswer> Answer = FOwner.Ask(Plain(TMethod::Count, FHandle));
  return Answer ? Answer->Values[0] : 0;
}

// Index goes to the host unchecked, and a handle of 0 in the answer becomes null. Both kinds of
// list use Unit, so one handle gives one pointer whichever list it came from.
template <class T>
T* TListStandIn<T>::Item(int32_t Index) const {
  const std::optional<TAnswer> Answer =
      FOwner.Ask(TRequest{TMethod::Item, FHandle, {Index, 0, 0}, {}});
  return Answer ? FOwner.Unit(Answer->Objects[0]) : nullptr;
}

// The member bodies are visible only here, so both kinds of list must be instantiated here for
// other sources to link.
template class TListStandIn<IWarUnit>;
template class TListStandIn<IEnemyWarUnit>;
