// The player's side of the boundary: stand-ins for the host's units, field and lists, whose
// every method is a request carried to the host and answered there by the real object. One
// stand-in per handle, so that the same unit is the same pointer for the whole match, as in
// process. Requests are carried one at a time whatever thread makes them, and only while an entry
// call is on: a thread that goes on calling after its call returned gets the answers of a hidden
// unit and a refused command, and never reaches the host. Within a call the answers of the
// repeatable methods are kept until the next command (see ARENA_COMMANDS), and those that cannot
// change during a match (the field's size and ground, a unit's team and kind) for the whole match
// (see ARENA_FIXED_METHODS), so a player that asks the same again pays no round trip and gets the
// very same answer.
#pragma once

#include <memory>
#include <mutex>
#include <tuple>
#include <unordered_map>

#include "player_process/uBoundaryRequests.h"
#include "player_process/uChannel.h"

class TStandIns;

class TUnitStandIn final : public IWarUnit {
 public:
  TUnitStandIn(TStandIns& Owner, THandle Handle) : FOwner(Owner), FHandle(Handle) {}

  int32_t QueryInterface(const TGUID& IID, void** Obj) override;
  uint32_t AddRef() override;
  uint32_t Release() override;
#define ARENA_STAND_IN_METHOD(Method, Target, Interface, Answer, Parameters, Arguments) \
  Answer Method Parameters override;
  ARENA_UNIT_METHODS(ARENA_STAND_IN_METHOD)

 private:
  TStandIns& FOwner;
  THandle FHandle;
};

class TFieldStandIn final : public IWarField {
 public:
  TFieldStandIn(TStandIns& Owner, THandle Handle) : FOwner(Owner), FHandle(Handle) {}

  int32_t QueryInterface(const TGUID& IID, void** Obj) override;
  uint32_t AddRef() override;
  uint32_t Release() override;
  ARENA_FIELD_METHODS(ARENA_STAND_IN_METHOD)
#undef ARENA_STAND_IN_METHOD

 private:
  TStandIns& FOwner;
  THandle FHandle;
};

template <class T>
class TListStandIn final : public IUnitList<T> {
 public:
  TListStandIn(TStandIns& Owner, THandle Handle) : FOwner(Owner), FHandle(Handle) {}

  int32_t Count() const override;
  T* Item(int32_t Index) const override;

 private:
  TStandIns& FOwner;
  THandle FHandle;
};

class TStandIns {
 public:
  explicit TStandIns(TChannel& Channel) : FChannel(Channel) {}

  // Carries one request and waits for its answer; nothing outside an entry call.
  std::optional<TAnswer> Ask(const TRequest& Request);

  // The entry call's bounds: requests are carried between them. EndCall passes Kind (Returned,
  // Threw, OutOfMemory) with Text to the host, after the last request of the call.
  void BeginCall();
  void EndCall(TMessageKind Kind, const std::string& Text = {});

  // A plain method: arguments encoded as the description says, the answer decoded.
  template <class Answer, class... Parameters>
  Answer CallPlain(TMethod Method, THandle Object, const std::tuple<Parameters...>& Arguments);

  IWarUnit* Unit(THandle Handle) { return Find(FUnits, Handle); }
  IWarField* Field(THandle Handle) { return Find(FFields, Handle); }
  const IWarUnitList* OwnList(THandle Handle) { return Find(FOwnLists, Handle); }
  const IEnemyUnitList* EnemyList(THandle Handle) { return Find(FEnemyLists, Handle); }

  // The host export, on the player's side.
  void GetUnits(const IWarUnitList** YourUnits, const IEnemyUnitList** EnemyUnits,
                IWarField** WarField);

 private:
  template <class T>
  T* Find(std::unordered_map<THandle, std::unique_ptr<T>>& Made, THandle Handle);
  // Keeps the answers the host carried with the message this side now owns.
  void TakeCarried();

  struct TMemoKey {
    TMethod Method;
    THandle Object;
    std::array<int32_t, 3> Arguments;
    bool operator==(const TMemoKey&) const = default;
  };
  struct TMemoHash {
    size_t operator()(const TMemoKey& Key) const;
  };

  TChannel& FChannel;
  std::mutex FLock;
  bool FInCall = false;
  using TMemo = std::unordered_map<TMemoKey, TAnswer, TMemoHash>;
  TMemo FMemo;   // answers kept until the next command or the end of the call
  TMemo FFixed;  // answers kept for the whole match
  // The host carried answers with the call or the last command's answer, not yet kept.
  bool FCarriedUnread = false;
  // The answer kept for Key, in Memo or among the carried answers.
  std::optional<TAnswer> Kept(const TMemo& Memo, const TMemoKey& Key);
  // Stand-ins are made under the lock, by whatever thread asks first.
  std::unordered_map<THandle, std::unique_ptr<TUnitStandIn>> FUnits;
  std::unordered_map<THandle, std::unique_ptr<TFieldStandIn>> FFields;
  std::unordered_map<THandle, std::unique_ptr<TListStandIn<IWarUnit>>> FOwnLists;
  std::unordered_map<THandle, std::unique_ptr<TListStandIn<IEnemyWarUnit>>> FEnemyLists;
  std::mutex FMadeLock;
};

template <class Answer, class... Parameters>
Answer TStandIns::CallPlain(TMethod Method, THandle Object,
                            const std::tuple<Parameters...>& Arguments) {
  TRequest Request{Method, Object, {}, {}};
  std::apply([&](const auto&... Each) { EncodeAll(Request.Arguments.data(), Each...); }, Arguments);
  const std::optional<TAnswer> Result = Ask(Request);
  Answer Value = RefusedAnswer<Answer>();
  if (Result && !DecodeValue(Result->Values.data(), Value)) Value = RefusedAnswer<Answer>();
  return Value;
}

template <class T>
T* TStandIns::Find(std::unordered_map<THandle, std::unique_ptr<T>>& Made, THandle Handle) {
  if (Handle == 0) return nullptr;
  const std::lock_guard Guard(FMadeLock);
  std::unique_ptr<T>& Slot = Made[Handle];
  if (!Slot) Slot = std::make_unique<T>(*this, Handle);
  return Slot.get();
}
