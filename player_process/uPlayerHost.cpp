/*
 * Carries out a player's requests on the host's real objects. Lend enters an object in FLent and
 * hands out its position as a handle, and Find turns a handle back into an object only if its kind
 * matches and it is still live. Answer wraps Carry with the preview and the observer, and Carry
 * picks the method by its number, either through the generic CallPlain or through a function of
 * its own for reference counts, lists and GetUnits. Objects in an answer are lent in turn, so the
 * player can address them in its next request. EndCall must follow each entry call, as it ends the
 * handles of that call's lists.
 */
#include "player_process/uPlayerHost.h"

#include <tuple>

namespace {

// Decodes the arguments for Method, calls it on Object and encodes the answer; a missing object
// or an argument that fits no value gets the refused answer without any call.
template <class Object, class Answer, class Interface, class... Parameters>
TAnswer CallPlain(Object* Target, Answer (Interface::*Method)(Parameters...),
                  const TRequest& Request) {
  // Reference and const parameters decay to plain values here, so that the tuple can be
  // default-made first and then filled by DecodeAll.
  std::tuple<std::decay_t<Parameters>...> Arguments;
  const bool Valid =
      Target &&
      std::apply([&](auto&... Values) { return DecodeAll(Request.Arguments.data(), Values...); },
                 Arguments);
  const Answer Value =
      Valid ? std::apply([&](auto... Values) { return (Target->*Method)(Values...); }, Arguments)
            : RefusedAnswer<Answer>();
  TAnswer Result{};
  EncodeValue(Value, Result.Values.data());
  return Result;
}

TAnswer WithValue(int32_t Value) {
  TAnswer Result{};
  Result.Values[0] = Value;
  return Result;
}

TAnswer WithCount(uint32_t Count) {
  return WithValue(static_cast<int32_t>(Count));
}

}  // namespace

THandle TPlayerHost::Lend(const void* Key, TLent Entry) {
  // A null object becomes handle 0, which Find refuses, so null crosses the boundary as null.
  if (!Key) return 0;
  // An object already lent keeps its entry, and the new Entry is dropped; replacing it would lose
  // the count in Held.
  if (const auto Found = FHandles.find(Key); Found != FHandles.end()) return Found->second;
  FLent.push_back(Entry);
  // Taken after the push, so the first object gets handle 1 and lies at FLent[0], which leaves 0
  // free for null.
  const THandle Handle = THandle(FLent.size());
  FHandles.emplace(Key, Handle);
  return Handle;
}

THandle TPlayerHost::LendUnit(IWarUnit* Unit) {
  return Lend(Unit, {.Target = TTarget::Unit, .Counted = Unit, .Unit = Unit});
}

THandle TPlayerHost::LendField(IWarField* Field) {
  return Lend(Field, {.Target = TTarget::Field, .Counted = Field, .Field = Field});
}

THandle TPlayerHost::LendList(const IWarUnitList* List) {
  // Tested before Lend enters the key, so a list lent twice in one call is noted once. A second
  // note would make EndCall look up a key it has already erased, and at would throw.
  if (List && !FHandles.contains(List)) FCallLists.push_back(List);
  return Lend(List, {.Target = TTarget::OwnList, .OwnList = List});
}

THandle TPlayerHost::LendList(const IEnemyUnitList* List) {
  if (List && !FHandles.contains(List)) FCallLists.push_back(List);
  return Lend(List, {.Target = TTarget::EnemyList, .EnemyList = List});
}

void TPlayerHost::EndCall() {
  for (const void* Key : FCallLists) {
    // The entry stays in FLent as a dead one, so its number is never given out again. With the key
    // erased, a list at the same address in a later call gets a new handle.
    FLent[FHandles.at(Key) - 1].Live = false;
    FHandles.erase(Key);
  }
  FCallLists.clear();
}

TPlayerHost::TLent* TPlayerHost::Find(THandle Handle, TTarget Target) {
  if (Handle == 0 || Handle > FLent.size()) return nullptr;
  TLent& Entry = FLent[Handle - 1];
  // The kind is compared as well, because only the pointer that belongs to the kind is set in an
  // entry; the others are null.
  return Entry.Live && Entry.Target == Target ? &Entry : nullptr;
}

TPlayerHost::TLent* TPlayerHost::FindCounted(THandle Handle) {
  if (TLent* Unit = Find(Handle, TTarget::Unit)) return Unit;
  return Find(Handle, TTarget::Field);
}

IWarUnit* TPlayerHost::FindUnit(THandle Handle) {
  const TLent* Entry = Find(Handle, TTarget::Unit);
  return Entry ? Entry->Unit : nullptr;
}

IWarField* TPlayerHost::FindField(THandle Handle) {
  const TLent* Entry = Find(Handle, TTarget::Field);
  return Entry ? Entry->Field : nullptr;
}

IWarUnit* TPlayerHost::UnitOf(THandle Handle) const {
  return const_cast<TPlayerHost*>(this)->FindUnit(Handle);
}

uint32_t TPlayerHost::HeldReferences(THandle Handle) const {
  const TLent* Entry = const_cast<TPlayerHost*>(this)->FindCounted(Handle);
  return Entry ? Entry->Held : 0;
}

TAnswer TPlayerHost::Answer(const TRequest& Request) {
  if (FPreview) FPreview(Request);
  const TAnswer Result = Carry(Request);
  if (FObserver) FObserver(Request, Result);
  return Result;
}

TAnswer TPlayerHost::Carry(const TRequest& Request) {
  switch (Request.Method) {
#define ARENA_CARRY_PLAIN(Method, Target, Interface, Answer, Parameters, Arguments) \
  case TMethod::Method:                                                             \
    return CallPlain(Find##Target(Request.Object), &Interface::Method, Request);
    ARENA_PLAIN_METHODS(ARENA_CARRY_PLAIN)
#undef ARENA_CARRY_PLAIN
    case TMethod::QueryInterface:
      return QueryInterface(Request);
    case TMethod::AddRef:
      return AddRef(Request);
    case TMethod::Release:
      return Release(Request);
    case TMethod::Count:
      return Count(Request);
    case TMethod::Item:
      return Item(Request);
    case TMethod::GetUnits:
      return GetUnits(Request);
  }
  // A method number that names no method: nothing to answer but nothing.
  return TAnswer{};
}

TAnswer TPlayerHost::QueryInterface(const TRequest& Request) {
  TLent* Entry = FindCounted(Request.Object);
  if (!Entry) return WithValue(E_NOINTERFACE);
  const bool Holder = Request.Arguments[0] != 0;
  void* Obtained = nullptr;
  // The first argument says whether the player gave a place for the object; without one the real
  // object is asked with null too, and so answers that case itself.
  const int32_t Status = Entry->Counted->QueryInterface(Request.IID, Holder ? &Obtained : nullptr);
  TAnswer Result = WithValue(Status);
  if (Status != S_OK || !Obtained) return Result;
  // Our objects answer only their own identifier, with themselves.
  if (Request.IID == IID_IWarUnit)
    Result.Objects[0] = LendUnit(static_cast<IWarUnit*>(Obtained));
  else if (Request.IID == IID_IWarField)
    Result.Objects[0] = LendField(static_cast<IWarField*>(Obtained));
  // The reference just obtained now counts as the player's. For any other identifier Objects[0] is
  // still 0, nothing is found, and the reference is given back at once so that it does not leak.
  if (TLent* Lent = FindCounted(Result.Objects[0]))
    ++Lent->Held;
  else
    static_cast<IInterface*>(Obtained)->Release();
  return Result;
}

TAnswer TPlayerHost::AddRef(const TRequest& Request) {
  TLent* Entry = FindCounted(Request.Object);
  if (!Entry) return WithCount(0);
  // Held counts only the player's references, apart from those of the host, and is what Release
  // later checks against.
  ++Entry->Held;
  return WithCount(Entry->Counted->AddRef());
}

// Only a reference the player holds is given back; an extra Release answers the count as it
// stands and changes nothing, so no player can free what the host keeps.
TAnswer TPlayerHost::Release(const TRequest& Request) {
  TLent* Entry = FindCounted(Request.Object);
  if (!Entry) return WithCount(0);
  if (Entry->Held > 0) {
    --Entry->Held;
    return WithCount(Entry->Counted->Release());
  }
  // Raising and lowering the count reads it without changing it: a count of 3 goes to 4 and back,
  // and 3 is answered.
  Entry->Counted->AddRef();
  return WithCount(Entry->Counted->Release());
}

TAnswer TPlayerHost::Count(const TRequest& Request) {
  if (const TLent* Own = Find(Request.Object, TTarget::OwnList))
    return WithValue(Own->OwnList->Count());
  if (const TLent* Enemies = Find(Request.Object, TTarget::EnemyList))
    return WithValue(Enemies->EnemyList->Count());
  return WithValue(0);
}

TAnswer TPlayerHost::Item(const TRequest& Request) {
  const int32_t Index = Request.Arguments[0];
  TAnswer Result{};
  // A handle that names no live list leaves the object at 0, and so does a null item, since
  // lending null gives 0.
  if (const TLent* Own = Find(Request.Object, TTarget::OwnList))
    Result.Objects[0] = LendUnit(Own->OwnList->Item(Index));
  else if (const TLent* Enemies = Find(Request.Object, TTarget::EnemyList))
    // Every entry of the rules' enemy lists is a unit of the roster, which is an IWarUnit.
    Result.Objects[0] = LendUnit(static_cast<IWarUnit*>(Enemies->EnemyList->Item(Index)));
  return Result;
}

TAnswer TPlayerHost::GetUnits(const TRequest& Request) {
  const IWarUnitList* Own = nullptr;
  const IEnemyUnitList* Enemies = nullptr;
  IWarField* Field = nullptr;
  ::GetUnits(Request.Arguments[0] ? &Own : nullptr, Request.Arguments[1] ? &Enemies : nullptr,
             Request.Arguments[2] ? &Field : nullptr);
  TAnswer Result{};
  // What the player did not ask for is still null here and becomes handle 0. The lists live until
  // EndCall, the field for as long as the host does.
  Result.Objects = {LendList(Own), LendList(Enemies), LendField(Field)};
  // The field comes with a new reference, which the player now holds.
  if (Field) ++FindCounted(Result.Objects[2])->Held;
  return Result;
}
