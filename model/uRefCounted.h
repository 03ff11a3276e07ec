// Counted references: the one implementation of AddRef and Release that every counted object of
// ours uses, and the one smart pointer that holds them.
#pragma once

#include <atomic>
#include <cassert>
#include <cstdint>
#include <limits>
#include <utility>

#include "plugin_api/uInterface.h"

// Implements the counting part of IInterface for the interface Base. The count is atomic, because
// references are taken and dropped on the match thread and on the display's timer thread alike.
// A new object holds no reference: the first TRef::Retain takes it. The last Release destroys
// the object. A counted object is neither copied nor moved.
template <class Base>
class TInterfacedObject : public Base {
 public:
  TInterfacedObject() = default;
  TInterfacedObject(const TInterfacedObject&) = delete;
  TInterfacedObject& operator=(const TInterfacedObject&) = delete;

  uint32_t AddRef() override {
    const uint32_t Old = FRefCount.fetch_add(1, std::memory_order_relaxed);
    assert(Old < std::numeric_limits<uint32_t>::max() && "reference count overflow");
    return Old + 1;
  }

  uint32_t Release() override {
    const uint32_t Old = FRefCount.fetch_sub(1, std::memory_order_acq_rel);
    assert(Old > 0 && "reference count underflow");
    if (Old == 1) delete this;
    return Old - 1;
  }

  // Answers what no identifier names; objects that answer identifiers override it.
  int32_t QueryInterface(const TGUID&, void** Obj) override {
    if (Obj) *Obj = nullptr;
    return E_NOINTERFACE;
  }

  uint32_t RefCount() const { return FRefCount.load(std::memory_order_relaxed); }

 protected:
  virtual ~TInterfacedObject() = default;

 private:
  std::atomic<uint32_t> FRefCount{0};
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

// Keeps an object that it takes a reference on pinned for the rest of the process: its memory
// stays reachable, so leak checkers do not report it.
void PinForever(IInterface* Object);

// A counted reference. Adopt takes over a reference that the caller already owns; Retain adds a
// new one. Copies add a reference, moves hand it over, destruction gives it back.
template <class T>
class TRef {
 public:
  TRef() = default;
  TRef(std::nullptr_t) {}
  TRef(const TRef& Other) : FPtr(Other.FPtr) { AddRefIfAny(); }
  TRef(TRef&& Other) noexcept : FPtr(std::exchange(Other.FPtr, nullptr)) {}
  template <class U>
  TRef(const TRef<U>& Other) : FPtr(Other.Get()) {
    AddRefIfAny();
  }
  ~TRef() { ReleaseIfAny(); }

  static TRef Adopt(T* Ptr) {
    TRef Result;
    Result.FPtr = Ptr;
    return Result;
  }
  static TRef Retain(T* Ptr) {
    TRef Result;
    Result.FPtr = Ptr;
    Result.AddRefIfAny();
    return Result;
  }

  TRef& operator=(TRef Other) noexcept {
    Swap(Other);
    return *this;
  }

  void Swap(TRef& Other) noexcept { std::swap(FPtr, Other.FPtr); }
  void Reset() { TRef().Swap(*this); }

  // Gives up the reference without releasing it; the caller now owns it.
  [[nodiscard]] T* Leak() { return std::exchange(FPtr, nullptr); }

  // The address of an empty holder, for factories that fill one.
  T** Receive() {
    Reset();
    return &FPtr;
  }

  T* Get() const { return FPtr; }
  T* operator->() const { return FPtr; }
  T& operator*() const { return *FPtr; }
  explicit operator bool() const { return FPtr != nullptr; }

  friend bool operator==(const TRef& A, const TRef& B) { return A.FPtr == B.FPtr; }

 private:
  void AddRefIfAny() {
    if (FPtr) FPtr->AddRef();
  }
  void ReleaseIfAny() {
    if (FPtr) FPtr->Release();
  }

  T* FPtr = nullptr;
};
