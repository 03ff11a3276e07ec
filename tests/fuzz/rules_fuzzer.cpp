// Drives the rules and the unit interfaces from a stream of bytes, as hostile players would:
// an army of any make-up, placements, moves in any direction value, shots at any cell, team
// switches, reads of the lent lists at any position, "GetUnits", and AddRef, Release and
// QueryInterface in any order. After every step the match checker compares the rules with a
// plain re-computation (one living unit a cell, the log against the units, the masks, the lists),
// and every unit's health may only have fallen. A broken rule stops the fuzzer with the failure.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include "match/uHostExports.h"
#include "tests/fuzz/uFuzzInput.h"
#include "tests/model/model_test_support.h"
#include "tests/rules/match_checker.h"

namespace {

class TFuzzMatch {
 public:
  explicit TFuzzMatch(TFuzzInput& Input)
      : FInput(Input), FManager(*new TUnitManager(&NewStandardField())), FChecker(FManager) {
    SetMatchUnitManager(&FManager);
  }

  // The phases of a match as the driver plays them: the roster, with every unit added before the
  // first team switch; no team selected while the players place; the automatic placement, which
  // ends the match when it fails; then turns of any team in any order. Within each phase the
  // players do whatever a player can.
  void Play() {
    for (int32_t Units = FInput.Pick(0, 24); Units > 0; --Units)
      Checked(AddUnit());
    FManager.SetTeamTurn(0);
    Checked({TStepKind::SelectTeam, true});
    for (int32_t Steps = FInput.Pick(0, 15); Steps > 0; --Steps)
      Checked(PlayerStep());
    const bool Placed = FManager.PlaceUnits();
    Checked({TStepKind::PlaceAll, Placed});
    while (Placed && !FInput.Done()) {
      FManager.SetTeamTurn(FInput.Pick(1, 3));
      Checked({TStepKind::SelectTeam, true});
      for (int32_t Steps = FInput.Pick(0, 15); Steps > 0; --Steps)
        Checked(PlayerStep());
    }
  }

 private:
  void Checked(TStep Step) {
    FChecker.CheckAfter(Step);
    CheckHealthOnlyFalls();
  }

  TStep AddUnit() {
    const TWarUnitType UnitKind = Kind();
    const int32_t Team = FInput.Pick(1, 2);
    if (FInput.Pick(0, 7) > 0) return {TStepKind::AddUnit, FManager.AddUnit(UnitKind, Team)};
    return {TStepKind::AddUnit, FManager.AddUnit(UnitKind, FInput.Cell(), Team)};
  }

  TStep PlayerStep() {
    switch (FInput.Pick(0, 6)) {
      case 0:
        return Place();
      case 1:
        return Move();
      case 2:
        return Shoot();
      case 3:
        FManager.GetVisibleUnitsList(FInput.Pick(0, 3));
        return {TStepKind::Look, true};
      case 4:
        return ReadList();
      case 5:
        return LendThroughGetUnits();
      default:
        return Count();
    }
  }

  TWarUnitType Kind() { return static_cast<TWarUnitType>(FInput.Pick(0, 4)); }

  // Any unit of the roster through the interface a player holds, or null.
  TRef<IWarUnit> Unit() {
    const TInternalUnitList& Roster = FManager.GetUnitsList();
    if (Roster.Count() == 0) return nullptr;
    TRef<IWarUnit> Unit;
    Roster.Item(FInput.Pick(0, 255) % Roster.Count())
        ->QueryInterface(IID_IWarUnit, reinterpret_cast<void**>(Unit.Receive()));
    return Unit;
  }

  // A placement, followed by the fresh look that a player takes before it acts again.
  TStep Place() {
    TRef<IWarUnit> Target = Unit();
    const bool Placed = Target && Target->Place(FInput.Cell());
    FManager.GetVisibleUnitsList(FManager.CurrentTeam());
    return {TStepKind::Place, Placed};
  }

  TStep Move() {
    TRef<IWarUnit> Mover = Unit();
    const auto Direction = static_cast<TDirection>(FInput.Byte());
    return {TStepKind::Move, Mover && Mover->Move(Direction)};
  }

  TStep Shoot() {
    TRef<IWarUnit> Shooter = Unit();
    const TPoint Target = FInput.Cell();
    return {TStepKind::Shoot, Shooter && Shooter->Shoot(Target.X, Target.Y)};
  }

  // What a player may read of a list at any position: null outside it, masked answers inside.
  TStep ReadList() {
    const int32_t Team = FInput.Pick(-1, 3);
    const bool Own = (FInput.Byte() & 1) != 0;
    const IUnitList<IEnemyWarUnit>* Enemies = &FManager.GetVisibleUnitsList(Team);
    const TWarUnitList& Units = FManager.GetTeamUnitsList(Team);
    const int32_t Index = (FInput.Byte() & 1) ? FInput.Int() : FInput.Pick(-1, 20);
    IEnemyWarUnit* Item = Own ? Units.Item(Index) : Enemies->Item(Index);
    const int32_t Count = Own ? Units.Count() : Enemies->Count();
    if ((Item != nullptr) != (Index >= 0 && Index < Count))
      ADD_FAILURE() << "a list answers a unit exactly at its positions";
    if (Item) {
      Item->GetCoordinate();
      Item->GetHealth();
      Item->GetUnitType();
    }
    return {TStepKind::Look, true};
  }

  // The host export takes a fresh look and lends a counted field, given back here at once or
  // many times over.
  TStep LendThroughGetUnits() {
    const IWarUnitList* Own = nullptr;
    const IEnemyUnitList* Enemies = nullptr;
    IWarField* Field = nullptr;
    GetUnits(&Own, &Enemies, &Field);
    if (Own != &FManager.GetTeamUnitsList(FManager.CurrentTeam()) || !Enemies || !Field)
      ADD_FAILURE() << "GetUnits lends the current team's lists and the field";
    for (int32_t Releases = FInput.Pick(0, 3); Field && Releases > 0; --Releases)
      Field->Release();
    return {TStepKind::Look, true};
  }

  // AddRef, Release and QueryInterface on a unit or on the field, in any number and order.
  TStep Count() {
    TRef<IWarUnit> Held = Unit();
    const bool OnField = (FInput.Byte() & 1) || !Held;
    IInterface* Object = OnField ? static_cast<IInterface*>(FManager.WarField())
                                 : static_cast<IInterface*>(Held.Get());
    for (int32_t Calls = FInput.Pick(1, 8); Calls > 0; --Calls) {
      const uint8_t Call = FInput.Byte() % 3;
      if (Call == 0) {
        Object->AddRef();
      } else if (Call == 1) {
        if (Object->Release() == 0) ADD_FAILURE() << "a pinned object is never released for good";
      } else {
        void* Obtained = nullptr;
        const TGUID& Asked = (FInput.Byte() & 1) ? IID_IWarUnit : IID_IWarField;
        if (Object->QueryInterface(Asked, &Obtained) == S_OK)
          static_cast<IInterface*>(Obtained)->Release();
      }
    }
    return {TStepKind::Read, true};
  }

  void CheckHealthOnlyFalls() {
    for (const auto& Unit : FManager.GetUnitsList()) {
      const auto [Known, Fresh] = FHealth.try_emplace(Unit.Get(), Unit->Health());
      if (Unit->Health() > Known->second) ADD_FAILURE() << "a unit's health only ever falls";
      Known->second = Unit->Health();
    }
  }

  TFuzzInput& FInput;
  TUnitManager& FManager;
  TMatchChecker FChecker;
  std::map<IInternalWarUnit*, int32_t> FHealth;
};

// A failed check stops the fuzzer at once, after gtest's own printer has said what failed; the
// abort is what libFuzzer keeps the input for.
class TAbortAtFailure : public ::testing::EmptyTestEventListener {
  void OnTestPartResult(const ::testing::TestPartResult& Result) override {
    if (Result.failed()) std::abort();
  }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ::testing::UnitTest::GetInstance()->listeners().Append(new TAbortAtFailure);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TFuzzInput Input(Data, Size);
  TFuzzMatch(Input).Play();
  return 0;
}
