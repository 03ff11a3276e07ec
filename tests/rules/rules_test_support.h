// The rules engine on the standard map, as most rules tests use it, and the log records written
// as plain values that a table can hold and a failure can print.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "rules/uUnitManager.h"
#include "tests/model/model_test_support.h"

// A unit for a test's opening position: standing on Cell from the start, already Wounded by
// that many points (a wound of its full health or more leaves it dead there).
struct TUnitSpec {
  TWarUnitType Kind;
  TPoint Cell;
  int32_t Team;
  int32_t Wound = 0;
};

// A log record with its unit named by its position in the roster.
struct TRecordSpec {
  TActionType Type;
  TPoint Begin;
  TPoint End;
  int32_t Unit;
  int32_t Health;

  friend bool operator==(const TRecordSpec&, const TRecordSpec&) = default;
};

inline void PrintTo(const TRecordSpec& Record, std::ostream* Out) {
  static constexpr const char* Names[] = {"atAdd",        "atMove", "atShoot",
                                          "atTakeDamage", "atDie",  "atExplosion"};
  *Out << "{" << (Record.Type <= atExplosion ? Names[Record.Type] : "?") << " ";
  PrintTo(Record.Begin, Out);
  *Out << "->";
  PrintTo(Record.End, Out);
  *Out << " unit " << Record.Unit << " health " << Record.Health << "}";
}

class RulesTest : public ::testing::Test {
 protected:
  const TActionList& Log() { return Manager.ActionsList(); }
  int32_t LogCount() { return Log().Count(); }

  // Roster entry Index.
  IInternalWarUnit& Unit(int32_t Index) { return *Manager.GetUnitsList().Item(Index); }

  // Adds the opening position in order, so that unit I of Units is roster entry I.
  void Deploy(const std::vector<TUnitSpec>& Units) {
    for (const TUnitSpec& Spec : Units) {
      ASSERT_TRUE(Manager.AddUnit(Spec.Kind, Spec.Cell, Spec.Team));
      Unit(Manager.GetUnitsList().Count() - 1).TakeDamage(Spec.Wound);
    }
  }

  IInternalWarUnit& AddUnplaced(TWarUnitType Kind, int32_t Team) {
    EXPECT_TRUE(Manager.AddUnit(Kind, Team));
    return Unit(Manager.GetUnitsList().Count() - 1);
  }

  // The records from position First on, with their units named by roster position.
  std::vector<TRecordSpec> RecordsFrom(int32_t First) {
    std::vector<TRecordSpec> Records;
    for (int32_t I = First; I < LogCount(); ++I) {
      const TAction Record = Log().Item(I);
      Records.push_back({Record.ActionType, Record.BeginPoint, Record.EndPoint,
                         RosterIndex(Record.FUnit.Get()), Record.Health});
    }
    return Records;
  }

  int32_t RosterIndex(IInternalWarUnit* Wanted) {
    const TInternalUnitList& Roster = Manager.GetUnitsList();
    for (int32_t I = 0; I < Roster.Count(); ++I)
      if (Roster.Item(I) == Wanted) return I;
    return -1;
  }

  TWarField& Field = NewStandardField();
  TUnitManager& Manager = *new TUnitManager(&Field);
};
