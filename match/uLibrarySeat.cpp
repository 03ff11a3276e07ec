/*
 * Forwards seat calls to the entry points of one table row and reports a fault only when Finalize
 * throws. Optional entry points are called without a null test, so callers ask HasPlace,
 * HasInitialize or HasFinalize first.
 */
#include "match/uLibrarySeat.h"

#include "player_process/uFaultReasons.h"

TFaultReason TLibrarySeat::Initialize() {
  FRow.Initialize();
  return std::nullopt;
}

TFaultReason TLibrarySeat::Place(int32_t Team, const IWarUnitList* YourUnits, IWarField* WarField) {
  FRow.Place(Team, YourUnits, WarField);
  return std::nullopt;
}

TFaultReason TLibrarySeat::Proceed(const IWarUnitList* YourUnits, const IEnemyUnitList* EnemyUnits,
                                   IWarField* WarField) {
  FRow.Proceed(YourUnits, EnemyUnits, WarField);
  return std::nullopt;
}

TFaultReason TLibrarySeat::Finalize() {
  try {
    FRow.Finalize();
  } catch (...) {
    // Called inside the handler, while the exception is still the current one.
    return ThrownReason();
  }
  return std::nullopt;
}

TSeats LibrarySeats(const std::vector<TDLLInfo>& Rows) {
  TSeats Seats;
  for (const TDLLInfo& Row : Rows)
    Seats.push_back(std::make_unique<TLibrarySeat>(Row));
  return Seats;
}
