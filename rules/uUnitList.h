// The unit manager's own lists of units. Players read them, live, through IUnitList.
#pragma once

#include <cstdint>
#include <vector>

#include "model/uRefCounted.h"
#include "plugin_api/uInterface.h"

template <class T>
class TUnitList final : public IUnitList<T> {
 public:
  int32_t Count() const override { return static_cast<int32_t>(FItems.size()); }

  // Positions come from players: anything outside the list answers null.
  T* Item(int32_t Index) const override {
    if (Index < 0 || Index >= Count()) return nullptr;
    return FItems[Index].Get();
  }

  void Add(T* Unit) { FItems.push_back(TRef<T>::Retain(Unit)); }
  void Clear() { FItems.clear(); }

  auto begin() const { return FItems.begin(); }
  auto end() const { return FItems.end(); }

 private:
  std::vector<TRef<T>> FItems;
};
