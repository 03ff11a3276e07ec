// The seat of a library loaded into the host itself: its entry points are called directly, as
// they always were, and whatever they raise passes through, except in "Finalize", whose errors
// become the fault beside a result that stands.
#pragma once

#include "match/uLoader.h"
#include "match/uMatchDriver.h"

class TLibrarySeat final : public TPlayerSeat {
 public:
  explicit TLibrarySeat(const TDLLInfo& Row) : FRow(Row) {}

  const std::string& FileName() const override { return FRow.FileName; }
  bool HasPlace() const override { return FRow.Place != nullptr; }
  bool HasInitialize() const override { return FRow.Initialize != nullptr; }
  bool HasFinalize() const override { return FRow.Finalize != nullptr; }

  TFaultReason Initialize() override;
  TFaultReason Place(int32_t Team, const IWarUnitList* YourUnits, IWarField* WarField) override;
  TFaultReason Proceed(const IWarUnitList* YourUnits, const IEnemyUnitList* EnemyUnits,
                       IWarField* WarField) override;
  TFaultReason Finalize() override;

 private:
  TDLLInfo FRow;
};

// One seat for every row, in order.
TSeats LibrarySeats(const std::vector<TDLLInfo>& Rows);
