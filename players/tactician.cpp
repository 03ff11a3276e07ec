// tactician: waits for the enemy at home for a few turns, its soldiers in the forests, then
// hunts. Every turn all its units fire at the weakest enemy they see before anything else, and
// fire again after moving. It remembers where enemies were last seen and shells those cells with
// its artillery, which stays on its edge. It never fires a line shot that would strike one of
// its own units first, and never lays a blast over one of them.
#include <algorithm>
#include <map>

#include "players/uPlayerKit.h"
#include "players/uTacticianMemory.h"

namespace {

// Turns spent at home waiting for an enemy who comes; after them the line units go hunting.
constexpr int32_t HoldTurns = 6;
// A cell out of sight for this many turns is worth a scout's look.
constexpr int32_t StaleTurns = 8;

// One memory per team, so that one library may command both sides.
std::map<int32_t, TTacticianMemory> Memories;

int32_t ShooterRank(TWarUnitType Kind) {
  return Kind == utTank ? 0 : Kind == utSoldier ? 1 : 2;
}

int32_t ThreatRank(TWarUnitType Kind) {
  return Kind == utArtillery ? 0 : Kind == utTank ? 1 : 2;
}

class TTurn {
 public:
  TTurn(const IWarUnitList* YourUnits, const IEnemyUnitList* EnemyUnits, IWarField* Field,
        TTacticianMemory& Memory)
      : FYourUnits(YourUnits), FEnemyUnits(EnemyUnits), FField(Field), FMemory(Memory) {}

  void Play() {
    FMemory.Observe(Look(), FField);
    while (FireVolley()) {
    }
    ShellMemory();
    for (const kit::TKnownUnit& Own : Look().Own)
      Manoeuvre(static_cast<IWarUnit*>(Own.Unit));
    while (FireVolley()) {
    }
    ShellMemory();
  }

 private:
  kit::TSnapshot Look() const { return kit::TSnapshot(FYourUnits, FEnemyUnits); }

  // One shot at the weakest enemy in sight that some unit can hit safely; false when none can.
  bool FireVolley() {
    const kit::TSnapshot Snapshot = Look();
    FMemory.Observe(Snapshot, FField);
    std::vector<kit::TKnownUnit> Targets = Snapshot.Enemies;
    std::stable_sort(Targets.begin(), Targets.end(), [](const auto& A, const auto& B) {
      if (A.Health != B.Health) return A.Health < B.Health;
      return ThreatRank(A.Kind) < ThreatRank(B.Kind);
    });
    std::vector<kit::TKnownUnit> Shooters = Snapshot.Own;
    std::stable_sort(Shooters.begin(), Shooters.end(), [](const auto& A, const auto& B) {
      return ShooterRank(A.Kind) < ShooterRank(B.Kind);
    });
    for (const kit::TKnownUnit& Target : Targets)
      for (const kit::TKnownUnit& Shooter : Shooters)
        if (FireAt(Shooter, Target.Cell, &Target, Snapshot)) return true;
    return false;
  }

  // Artillery shells the cells where enemies out of sight were last seen.
  void ShellMemory() {
    const kit::TSnapshot Snapshot = Look();
    std::vector<TSighting> Remembered;
    for (const auto& [Unit, Sighting] : FMemory.Sightings)
      Remembered.push_back(Sighting);
    std::stable_sort(Remembered.begin(), Remembered.end(), [](const auto& A, const auto& B) {
      return A.Turn != B.Turn ? A.Turn > B.Turn : A.Health < B.Health;
    });
    for (const kit::TKnownUnit& Shooter : Snapshot.Own)
      if (Shooter.Kind == utArtillery)
        for (const TSighting& Sighting : Remembered)
          if (FireAt(Shooter, Sighting.Cell, nullptr, Snapshot)) break;
  }

  // Target is the enemy on Cell when it is in sight; a line shot needs it to be struck first.
  bool FireAt(const kit::TKnownUnit& Shooter, TPoint Cell, const kit::TKnownUnit* Target,
              const kit::TSnapshot& Snapshot) {
    auto* Unit = static_cast<IWarUnit*>(Shooter.Unit);
    if (Unit->UnitState() == usDone) return false;
    std::optional<TPoint> Aim;
    if (Shooter.Kind == utArtillery)
      Aim = SafeBlastCentre(Cell, Snapshot);
    else if (Target && IsClearLine(Shooter, *Target, Snapshot))
      Aim = Cell;
    if (!Aim || !Unit->Shoot(Aim->X, Aim->Y)) return false;
    FMemory.ForgetFallen(Snapshot);
    return true;
  }

  static bool IsClearLine(const kit::TKnownUnit& Shooter, const kit::TKnownUnit& Target,
                          const kit::TSnapshot& Snapshot) {
    const int32_t Range = kit::LineRange(Shooter.Kind);
    const kit::TKnownUnit* Struck = Snapshot.FirstStruck(Shooter.Cell, Target.Cell, Range);
    return Struck && Struck->Unit == Target.Unit;
  }

  // The centre of a blast that covers Cell, strikes as many enemies in sight as can be, and
  // leaves every unit of ours outside.
  static std::optional<TPoint> SafeBlastCentre(TPoint Cell, const kit::TSnapshot& Snapshot) {
    std::optional<TPoint> Best;
    int32_t BestHits = -1;
    for (TPoint Centre : BlastCentres(Cell)) {
      int32_t Hits = 0;
      bool Safe = true;
      for (const kit::TKnownUnit& Own : Snapshot.Own)
        Safe = Safe && !InBlast(Centre, Own.Cell);
      for (const kit::TKnownUnit& Enemy : Snapshot.Enemies)
        Hits += InBlast(Centre, Enemy.Cell);
      if (Safe && Hits > BestHits) {
        Best = Centre;
        BestHits = Hits;
      }
    }
    return Best;
  }

  // The cell itself first, so that a blast stays centred when nothing else counts.
  static std::vector<TPoint> BlastCentres(TPoint Cell) {
    std::vector<TPoint> Centres = {Cell};
    for (int32_t DX = -1; DX <= 1; ++DX)
      for (int32_t DY = -1; DY <= 1; ++DY)
        if (DX || DY) Centres.push_back({Cell.X + DX, Cell.Y + DY});
    return Centres;
  }

  static bool InBlast(TPoint Centre, TPoint Cell) {
    return std::abs(Cell.X - Centre.X) <= 1 && std::abs(Cell.Y - Centre.Y) <= 1;
  }

  void Manoeuvre(IWarUnit* Unit) {
    if (Unit->UnitType() == utArtillery || Unit->UnitState() == usDone) return;
    const kit::TSnapshot Snapshot = Look();
    const std::vector<TPoint> Strike = FiringCells(Unit->UnitType(), Snapshot);
    const kit::TDistanceMap ToStrike(FField, Snapshot, Strike);
    const int32_t StrikeSteps = ToStrike.Steps(Unit->GetCoordinate());
    if (StrikeSteps >= 0 && StrikeSteps <= Unit->MovePoints())
      Walk(Unit, Strike);
    else if (FMemory.Turn <= HoldTurns)
      TakeCover(Unit, Snapshot);
    else
      Walk(Unit, Strike.empty() ? ScoutCells() : Strike);
  }

  // Where the unit could fire from at the enemies in sight, else at those remembered.
  std::vector<TPoint> FiringCells(TWarUnitType Kind, const kit::TSnapshot& Snapshot) const {
    std::vector<TPoint> Cells;
    for (const kit::TKnownUnit& Enemy : Snapshot.Enemies)
      for (TPoint Cell : kit::FiringCells(Kind, Enemy.Cell))
        Cells.push_back(Cell);
    if (!Cells.empty()) return Cells;
    for (const auto& [Unit, Sighting] : FMemory.Sightings)
      for (TPoint Cell : kit::FiringCells(Kind, Sighting.Cell))
        Cells.push_back(Cell);
    return Cells;
  }

  // Cells that have been out of sight for long, on the enemy's half if there are any there.
  std::vector<TPoint> ScoutCells() const {
    const int32_t Edge = kit::EnemyEdge(Team(), FField);
    for (const int32_t Reach : {FField->Height() / 2, FField->Height()}) {
      std::vector<TPoint> Cells;
      for (int32_t X = 0; X < FField->Height(); ++X)
        for (int32_t Y = 0; Y < FField->Width(); ++Y)
          if (std::abs(X - Edge) < Reach && kit::IsEnterable(FField, {X, Y}) &&
              FMemory.LastLooked({X, Y}) < FMemory.Turn - StaleTurns)
            Cells.push_back({X, Y});
      if (!Cells.empty()) return Cells;
    }
    return {};
  }

  // A soldier goes into a free forest on its own half that it can reach this turn.
  void TakeCover(IWarUnit* Unit, const kit::TSnapshot& Snapshot) {
    if (Unit->UnitType() != utSoldier ||
        FField->Terrain(Unit->GetCoordinate().X, Unit->GetCoordinate().Y) == tForest)
      return;
    std::vector<TPoint> Forests;
    const int32_t Home = kit::OwnEdge(Team(), FField);
    for (int32_t X = 0; X < FField->Height(); ++X)
      for (int32_t Y = 0; Y < FField->Width(); ++Y)
        if (FField->Terrain(X, Y) == tForest && !Snapshot.At({X, Y}) &&
            std::abs(X - Home) < FField->Height() / 2)
          Forests.push_back({X, Y});
    const kit::TDistanceMap ToForest(FField, Snapshot, Forests);
    const int32_t Steps = ToForest.Steps(Unit->GetCoordinate());
    if (Steps >= 0 && Steps <= Unit->MovePoints()) Walk(Unit, Forests);
  }

  void Walk(IWarUnit* Unit, const std::vector<TPoint>& Goals) {
    while (Unit->MovePoints() > 0) {
      const kit::TSnapshot Snapshot = Look();
      const kit::TDistanceMap Map(FField, Snapshot, Goals);
      if (Map.Steps(Unit->GetCoordinate()) == 0) return;
      const std::optional<TDirection> Direction = Map.Toward(Unit->GetCoordinate(), Snapshot);
      if (!Direction || !Unit->Move(*Direction)) return;
      FMemory.Observe(Look(), FField);
    }
  }

  int32_t Team() const { return FYourUnits->Item(0)->Team(); }

  const IWarUnitList* FYourUnits;
  const IEnemyUnitList* FEnemyUnits;
  IWarField* FField;
  TTacticianMemory& FMemory;
};

// Rows of the edge column that each kind prefers, best first, whatever the map: artillery in the
// corners, tanks on the inner flanks, soldiers in the middle. Lakes refuse them, so the next row
// is tried.
constexpr int32_t ArtilleryRows[] = {7, 0, 6, 1, 5, 2, 4, 3};
constexpr int32_t TankRows[] = {2, 5, 1, 6, 3, 4, 0, 7};
constexpr int32_t SoldierRows[] = {3, 4, 2, 5, 1, 6, 0, 7};

const int32_t* PreferredRows(TWarUnitType Kind) {
  return Kind == utArtillery ? ArtilleryRows : Kind == utTank ? TankRows : SoldierRows;
}

void Place(IWarUnit* Unit, int32_t Edge) {
  for (int32_t I = 0; I < 8; ++I)
    if (Unit->Place({Edge, PreferredRows(Unit->UnitType())[I]})) return;
}

}  // namespace

extern "C" {

int32_t GetReleaseVersion() {
  return ReleaseVersion;
}

void Initialize() {
  Memories.clear();
}

void PlaceUnits(int32_t TeamNumber, const IWarUnitList* YourUnits, IWarField* Field) {
  Memories[TeamNumber] = TTacticianMemory();
  const int32_t Edge = kit::OwnEdge(TeamNumber, Field);
  for (TWarUnitType Kind : {utArtillery, utTank, utSoldier})
    for (int32_t I = 0; I < YourUnits->Count(); ++I)
      if (IWarUnit* Unit = YourUnits->Item(I); Unit && Unit->UnitType() == Kind) Place(Unit, Edge);
}

bool Proceed2(const IWarUnitList* YourUnits, const IEnemyUnitList* EnemyUnits, IWarField* Field) {
  if (YourUnits->Count() == 0) return true;
  TTacticianMemory& Memory = Memories[YourUnits->Item(0)->Team()];
  ++Memory.Turn;
  TTurn(YourUnits, EnemyUnits, Field, Memory).Play();
  return true;
}
}
