// The counted base and the smart pointer: who holds how many references after each operation,
// and that the last release destroys the object.
#include <gtest/gtest.h>

#include <utility>

#include "model/uRefCounted.h"
#include "model/uWarField.h"
#include "rules/uUnitManager.h"

namespace {

// A counted object that reports its own destruction.
class TProbe final : public TInterfacedObject<IInterface> {
 public:
  // Keeps a reference to the test's flag rather than a flag of its own, because the flag is read
  // after the probe is gone. The flag must therefore outlive the probe.
  explicit TProbe(bool& Destroyed) : FDestroyed(Destroyed) {}
  ~TProbe() override { FDestroyed = true; }

 private:
  bool& FDestroyed;
};

class RefCounted : public ::testing::Test {
 protected:
  // Both flags are declared before Ref. Members are destroyed in reverse order, so when Ref drops
  // the last reference at the end of a test, the probe's destructor still writes to a living flag.
  bool Destroyed = false;
  bool OtherDestroyed = false;
  // The new probe starts at count 0 and Retain brings it to 1, so each test begins with Ref as the
  // sole owner.
  TRef<TProbe> Ref = TRef<TProbe>::Retain(new TProbe(Destroyed));
};

TEST_F(RefCounted, RetainTakesTheFirstReferenceAndTheLastReleaseDestroys) {
  EXPECT_EQ(Ref->RefCount(), 1u) << "a new object holds no reference until it is retained";
  Ref.Reset();
  EXPECT_TRUE(Destroyed) << "dropping the only reference destroys the object";
  EXPECT_FALSE(Ref) << "a reset holder is empty";
}

TEST_F(RefCounted, CopiesAddAReferenceAndGiveItBack) {
  {
    TRef<TProbe> Copy = Ref;
    EXPECT_EQ(Ref->RefCount(), 2u) << "a copy adds a reference";
    // The holder of the base type shares the probe's one counter, so the count read through Ref
    // goes from 2 to 3.
    TRef<IInterface> AsBase = Ref;
    EXPECT_EQ(Ref->RefCount(), 3u) << "a copy as the base interface adds a reference too";
  }
  EXPECT_EQ(Ref->RefCount(), 1u) << "destroyed copies give their references back";
  EXPECT_FALSE(Destroyed);
}

TEST_F(RefCounted, MovesHandTheReferenceOver) {
  // The raw pointer is taken before the move because Ref gives its object away, and the count can
  // then no longer be read through it.
  TProbe* Object = Ref.Get();
  TRef<TProbe> Moved = std::move(Ref);
  EXPECT_EQ(Moved.Get(), Object);
  EXPECT_EQ(Object->RefCount(), 1u) << "a move neither adds nor drops a reference";
  TRef<TProbe> Assigned;
  Assigned = std::move(Moved);
  EXPECT_EQ(Object->RefCount(), 1u) << "a move assignment neither adds nor drops a reference";
  EXPECT_FALSE(Moved) << "the moved-from holder is empty";
}

TEST_F(RefCounted, AssignmentReleasesWhatTheHolderHeld) {
  TRef<TProbe> Other = TRef<TProbe>::Retain(new TProbe(OtherDestroyed));
  // Two counts change here: the probe Other held falls from 1 to 0 and is destroyed, and the probe
  // of Ref rises from 1 to 2.
  Other = Ref;
  EXPECT_TRUE(OtherDestroyed) << "the object the holder held loses its only reference";
  EXPECT_EQ(Ref->RefCount(), 2u);
}

TEST_F(RefCounted, SelfAssignmentKeepsTheCount) {
  // Alias names the same holder, so source and target are one object in both assignments. An
  // assignment that released the old object before taking the new one would bring the count from 1
  // to 0 and destroy the probe it is about to keep.
  TRef<TProbe>& Alias = Ref;
  Ref = Alias;
  EXPECT_EQ(Ref->RefCount(), 1u) << "assigning a holder to itself changes no count";
  // A move that emptied its source last would leave this holder empty, since the source is also
  // the target.
  Ref = std::move(Alias);
  EXPECT_TRUE(Ref) << "moving a holder into itself keeps the object";
  EXPECT_EQ(Ref->RefCount(), 1u);
  EXPECT_FALSE(Destroyed);
}

TEST_F(RefCounted, SwapExchangesObjectsWithoutCounting) {
  TRef<TProbe> Other = TRef<TProbe>::Retain(new TProbe(OtherDestroyed));
  TProbe* First = Ref.Get();
  TProbe* Second = Other.Get();
  Ref.Swap(Other);
  EXPECT_EQ(Ref.Get(), Second);
  EXPECT_EQ(Other.Get(), First);
  EXPECT_EQ(First->RefCount(), 1u) << "a swap changes no count";
  EXPECT_EQ(Second->RefCount(), 1u) << "a swap changes no count";
}

TEST_F(RefCounted, AdoptTakesOverAReferenceWhileRetainAddsOne) {
  TProbe* Object = Ref.Get();
  // Takes by hand the reference that Adopt will own, 1 to 2. Without it, Adopted and Ref would
  // both give back the same single reference.
  Object->AddRef();
  {
    TRef<TProbe> Adopted = TRef<TProbe>::Adopt(Object);
    EXPECT_EQ(Object->RefCount(), 2u) << "adopting takes over the reference already taken";
    TRef<TProbe> Retained = TRef<TProbe>::Retain(Object);
    EXPECT_EQ(Object->RefCount(), 3u) << "retaining adds a reference";
  }
  EXPECT_EQ(Object->RefCount(), 1u) << "both holders give their reference back";
}

TEST_F(RefCounted, ReceiveEmptiesTheHolderForAFactory) {
  TRef<TProbe> Holder = Ref;
  // Receive first releases what Holder has, 2 to 1, and then returns the address of its emptied
  // pointer, so a store through the slot overwrites no reference that is still owed.
  TProbe** Slot = Holder.Receive();
  EXPECT_EQ(*Slot, nullptr) << "the slot handed to a factory is empty";
  EXPECT_EQ(Ref->RefCount(), 1u) << "what the holder held is released first";
  // Plays the part of the factory: it adds the reference first and then stores the raw pointer.
  // The store goes past the holder's counting, so the AddRef is what Holder.Reset() later gives
  // back.
  Ref->AddRef();
  *Slot = Ref.Get();
  EXPECT_EQ(Holder.Get(), Ref.Get()) << "the holder owns what the factory stored";
  Holder.Reset();
  EXPECT_EQ(Ref->RefCount(), 1u) << "the factory's reference is given back with the holder";
}

TEST_F(RefCounted, LeakGivesUpTheReferenceWithoutReleasingIt) {
  // After this no holder will release the probe; the duty passes to the caller, who meets it with
  // the Release below.
  TProbe* Object = Ref.Leak();
  EXPECT_FALSE(Ref) << "a leaked holder is empty";
  EXPECT_EQ(Object->RefCount(), 1u) << "the leaked reference still counts";
  EXPECT_FALSE(Destroyed);
  Object->Release();
  EXPECT_TRUE(Destroyed) << "the caller's release of the leaked reference destroys the object";
}

TEST_F(RefCounted, PinnedObjectsOutliveEveryHolder) {
  TProbe* Object = Ref.Get();
  // The pin adds a reference that no holder owns, so the Reset below leaves the count at 1 instead
  // of 0. The probe then outlives the test, and its destructor does not run to write to the
  // fixture's flag.
  Object->PinForever();
  Ref.Reset();
  EXPECT_FALSE(Destroyed) << "a pinned object survives its last holder";
  EXPECT_EQ(Object->RefCount(), 1u) << "the pin is one reference";
}

// Sequences of raw calls, as a player makes them: '+' is AddRef, '-' is Release. The program's
// pinned objects each get every sequence, one after the other, and must still answer.
TEST(PinnedObjects, NoSequenceOfCallsTakesACountBelowItsPin) {
  // The sequences run on from each other's count. From a count of 1, "--++-" goes 1, 1, 2, 3, 2
  // and leaves one reference over, which the next sequence uses up. "+++" leaves three over, and
  // the closing "------" drains them and adds three surplus releases, so the count ends at 1.
  const char* const Sequences[] = {
      "-", "--", "----------", "++-----", "--++-", "-+-+-+--", "+++", "------",
  };
  auto* Field = new TWarField(8, 8);
  auto* Manager = new TUnitManager(Field);
  // Puts a tank at (0, 0) so that there is a unit to fetch as the third pinned object.
  ASSERT_TRUE(Manager->AddUnit(utTank, TPoint{0, 0}, 1));
  IInternalWarUnit* Unit = Manager->GetUnitByCoord(0, 0);
  const std::pair<const char*, IInterface*> Pinned[] = {
      {"field", Field}, {"unit manager", Manager}, {"unit", Unit}};
  for (const auto& [Name, Object] : Pinned)
    for (const char* Calls : Sequences)
      for (const char* Call = Calls; *Call; ++Call) {
        // AddRef and Release both answer with the new count, so the pin is checked after each
        // single call and not just at the end of a sequence.
        const uint32_t Answer = *Call == '+' ? Object->AddRef() : Object->Release();
        EXPECT_GE(Answer, 1u) << Name << " after " << Calls << ": the count stays at its pin";
      }
  EXPECT_EQ(Field->Height(), 8) << "the field still answers";
  EXPECT_EQ(Manager->GetUnitByCoord(0, 0), Unit) << "the unit manager still answers";
  EXPECT_EQ(Unit->Health(), 9) << "the unit still answers";
  EXPECT_EQ(Field->RefCount(), 1u) << "surplus releases end at the pin";
}

}  // namespace
