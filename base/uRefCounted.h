// Counted references: the one implementation of AddRef and Release that every counted object of
// ours uses, and the one smart pointer that holds them. They serve any interface with the COM
// methods AddRef and Release, the players' as well as the engine's, so nothing here names either.
#pragma once

#include <atomic>
#include <cassert>
#include <cstdint>
#include <limits>
#include <utility>

// Keeps a pinned object's memory reachable for the rest of the process, so that leak checkers
// do not report it.
void KeepReachable(const void* Object);

// Implements the counting part of the interface Base. The count is atomic, because
// references are taken and dropped on the match thread and on the display's timer thread alike.
// A new object holds no reference: the first TRef::Retain takes it. The last Release destroys
// the object. A counted object is neither copied nor moved.
//
// A pinned object's count never falls below its pin, in every build: players reach pinned
// objects through raw AddRef and Release, and a surplus Release from one of them is refused
// rather than allowed to destroy what the host still uses.
template <class Base>
class TCounted : public Base {
 public:
  TCounted() = default;
  TCounted(const TCounted&) = delete;
  TCounted& operator=(const TCounted&) = delete;

  uint32_t AddRef() override {
    uint32_t Old = FRefCount.load(std::memory_order_relaxed);
    do {
      // A count at its largest stays there: wrapping to 0 would let a later Release destroy.
      if (Old == std::numeric_limits<uint32_t>::max()) return Old;
    } while (!FRefCount.compare_exchange_weak(Old, Old + 1, std::memory_order_relaxed));
    return Old + 1;
  }

  uint32_t Release() override {
    const uint32_t Floor = FPinFloor.load(std::memory_order_acquire);
    uint32_t Old = FRefCount.load(std::memory_order_relaxed);
    do {
      if (Floor > 0 && Old <= Floor) return Old;
      assert(Old > 0 && "reference count underflow");
    } while (!FRefCount.compare_exchange_weak(Old, Old - 1, std::memory_order_acq_rel,
                                              std::memory_order_relaxed));
    if (Old == 1) delete this;
    return Old - 1;
  }

  uint32_t RefCount() const { return FRefCount.load(std::memory_order_relaxed); }

  // Takes one reference that is never given back and raises the pin by it, so that no sequence
  // of AddRef and Release destroys the object for the rest of the process.
  void PinForever() {
    AddRef();
    FPinFloor.fetch_add(1, std::memory_order_acq_rel);
    KeepReachable(this);
  }

 protected:
  virtual ~TCounted() = default;

 private:
  std::atomic<uint32_t> FRefCount{0};
  std::atomic<uint32_t> FPinFloor{0};
};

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
