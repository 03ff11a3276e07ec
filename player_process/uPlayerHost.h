// The host side of the player boundary: one object per player, which lends the host's objects to
// the player under handles and answers each request by calling the real object, so that a player
// in a process of its own gets exactly the answers it would get in process. Nothing that arrives
// is trusted: a handle that names nothing of the kind addressed, an argument that fits no value
// and a list used after the entry call that lent it all get the refused answer of the method.
#pragma once

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "player_process/uBoundaryRequests.h"
#include "player_process/uPlayerSeat.h"

class TPlayerHost {
 public:
  // Sees every request with the answer it got, after the real object has answered.
  using TObserver = std::function<void(const TRequest& Request, const TAnswer& Answer)>;
  // Sees every request before the real object answers it: the state the request meets.
  using TPreview = std::function<void(const TRequest& Request)>;

  TPlayerHost() = default;
  TPlayerHost(const TPlayerHost&) = delete;
  TPlayerHost& operator=(const TPlayerHost&) = delete;

  // Units and the field keep their handle for the whole match: the same object, the same handle.
  THandle LendUnit(IWarUnit* Unit);
  THandle LendField(IWarField* Field);
  // Lists are lent for the current entry call only.
  THandle LendList(const IWarUnitList* List);
  THandle LendList(const IEnemyUnitList* List);
  // The entry call is over: the handles of its lists name nothing from now on.
  void EndCall();

  TAnswer Answer(const TRequest& Request);
  // Answers as Answer does, unseen by the observer and the preview: for what the arena tells a
  // player without its asking, which is no call of the player's.
  TAnswer Look(const TRequest& Request) { return Carry(Request); }

  void SetObserver(TObserver Observer, TPreview Preview = nullptr) {
    FObserver = std::move(Observer);
    FPreview = std::move(Preview);
  }

  // The entry call that the requests from now on belong to, as the seat serving it says.
  void BeginEntry(TEntry Entry) { FEntry = Entry; }
  TEntry Entry() const { return FEntry; }

  // The unit a handle names, or null: for traces that name units by their place in the roster.
  IWarUnit* UnitOf(THandle Handle) const;
  // The references the player holds on the object a handle names (AddRef, QueryInterface and
  // the field of "GetUnits", less its Release calls).
  uint32_t HeldReferences(THandle Handle) const;

 private:
  struct TLent {
    TTarget Target;
    IInterface* Counted = nullptr;  // units and the field
    IWarUnit* Unit = nullptr;
    IWarField* Field = nullptr;
    const IWarUnitList* OwnList = nullptr;
    const IEnemyUnitList* EnemyList = nullptr;
    uint32_t Held = 0;
    bool Live = true;
  };

  THandle Lend(const void* Key, TLent Entry);
  TLent* Find(THandle Handle, TTarget Target);
  TLent* FindCounted(THandle Handle);
  IWarUnit* FindUnit(THandle Handle);
  IWarField* FindField(THandle Handle);

  TAnswer Carry(const TRequest& Request);
  TAnswer QueryInterface(const TRequest& Request);
  TAnswer AddRef(const TRequest& Request);
  TAnswer Release(const TRequest& Request);
  TAnswer Count(const TRequest& Request);
  TAnswer Item(const TRequest& Request);
  TAnswer GetUnits(const TRequest& Request);

  std::vector<TLent> FLent;  // handle h is FLent[h - 1]
  std::unordered_map<const void*, THandle> FHandles;
  std::vector<const void*> FCallLists;  // the keys of the lists lent for this call
  TObserver FObserver;
  TPreview FPreview;
  TEntry FEntry = TEntry::Load;
};
