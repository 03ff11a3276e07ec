// The engine's counted objects: the arena's counting, and the answer to QueryInterface that
// every engine object gives.
#pragma once

#include "base/uRefCounted.h"
#include "engine/QuadEngine.h"

template <class I>
class TQuadObject : public TCounted<I> {
 public:
  int32_t QueryInterface(const TQuadGUID&, void** Obj) override {
    if (Obj) *Obj = nullptr;
    return QUAD_E_NOINTERFACE;
  }
};
