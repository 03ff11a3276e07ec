// Helpers shared by the tests of the model and of the rules: fields and units that live for the
// whole run as the arena's own do, readable printing of cells, and a unit manager that only
// counts what it is asked.
#pragma once

#include <cstdint>
#include <ostream>

#include "maps/uStandardMap.h"
#include "model/uInterfaces.h"
#include "model/uWarField.h"

inline void PrintTo(const TPoint& Point, std::ostream* Out) {
  *Out << "(" << Point.X << ", " << Point.Y << ")";
}

namespace test_support {

// Prints a table row of a parameterised test by its name, so that test listings stay readable.
// A test file brings it in with `using test_support::PrintTo;` next to its table.
template <class TCase>
requires requires(const TCase& Case) {
  Case.Name;
}
void PrintTo(const TCase& Case, std::ostream* Out) {
  *Out << Case.Name;
}

}  // namespace test_support

// A field of Length by Width open cells. Fields pin themselves, so it is never freed.
inline TWarField& NewField(int32_t Length, int32_t Width) {
  return *new TWarField(Length, Width);
}

// The arena's 8 by 8 field with its one map.
inline TWarField& NewStandardField() {
  TWarField& Field = NewField(8, 8);
  LayStandardMap(Field);
  return Field;
}

// Units pin themselves, so a unit made here lives for the rest of the run, as in the arena.
template <class Kind, class... Args>
Kind& NewUnit(Args... Arguments) {
  return *new Kind(Arguments...);
}

// Stands in for the rules engine where a test must show that a unit did NOT ask it: it counts
// every command it receives and gives one fixed answer, changing nothing.
class TRecordingUnitManager final : public TInterfacedObject<IUnitManager> {
 public:
  IInternalWarUnit* GetUnitByCoord(int32_t, int32_t) override { return nullptr; }
  IInternalWarUnit* GetUnitByCoord(TPoint) override { return nullptr; }
  bool MoveUnit(IInternalWarUnit*, TDirection) override { return Record(); }
  bool ReleaseShot(IInternalWarUnit*, const TDamageList&) override { return Record(); }
  bool PlaceUnit(IInternalWarUnit*, TPoint) override { return Record(); }

  int32_t Calls = 0;
  bool Answer = true;

 private:
  bool Record() {
    ++Calls;
    return Answer;
  }
};
