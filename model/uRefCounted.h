// The counted objects of the game: the base's counting for the player header's interfaces, with
// the answer of an object to QueryInterface.
#pragma once

#include "base/uRefCounted.h"
#include "plugin_api/uInterface.h"

// A counted object implementing the interface Base, which answers no identifier; objects that
// answer identifiers override QueryInterface.
template <class Base>
class TInterfacedObject : public TCounted<Base> {
 public:
  int32_t QueryInterface(const TGUID&, void** Obj) override {
    if (Obj) *Obj = nullptr;
    return E_NOINTERFACE;
  }
};

// The answer of an object that implements one interface with an identifier: a new reference to
// Self, as I, for Wanted; nothing for any other identifier.
template <class I>
int32_t QuerySingleInterface(I* Self, const TGUID& Wanted, const TGUID& IID, void** Obj) {
  if (!Obj) return E_NOINTERFACE;
  if (!(IID == Wanted)) {
    *Obj = nullptr;
    return E_NOINTERFACE;
  }
  Self->AddRef();
  *Obj = Self;
  return S_OK;
}
