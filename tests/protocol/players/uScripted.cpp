// A test player that plays a random script fixed by a seed, and writes every call it makes and
// every answer it gets into a transcript, one line a call. Its twin scripted.py makes the same
// calls in the same order through the player protocol; the two transcripts must be the same.
//   ARENA_SCRIPT_SEED   the seed (an unsigned integer); each team mixes in its number
//   ARENA_SCRIPT_LOG    the transcript is written to this path with "-team<N>.txt" added, or to
//                       standard error where the sandbox hides that folder
#include <cstdio>
#include <cstdlib>
#include <string>

#include "plugin_api/uInterface.h"

namespace {

const char* const KindNames[] = {"utError", "utSoldier", "utTank", "utArtillery"};
const char* const DirectionNames[] = {"dRight", "dLeft", "dUp", "dDown"};
const char* const TerrainNames[] = {"tError", "tField", "tForest", "tLake"};
const char* const StateNames[] = {"usReady", "usMoved", "usDone"};

// splitmix64, written the same way in the Python twin.
class TScript {
 public:
  void Seed(uint64_t Seed) { FState = Seed; }
  uint32_t Pick(uint32_t Count) {
    FState += 0x9E3779B97F4A7C15ull;
    uint64_t Z = FState;
    Z = (Z ^ (Z >> 30)) * 0xBF58476D1CE4E5B9ull;
    Z = (Z ^ (Z >> 27)) * 0x94D049BB133111EBull;
    return uint32_t((Z ^ (Z >> 31)) % Count);
  }

 private:
  uint64_t FState = 0;
};

TScript Script;
std::string Transcript;  // what was noted before the team, and so the file, was known
FILE* TranscriptFile = nullptr;

void Note(const std::string& Line) {
  if (!TranscriptFile) {
    Transcript += Line + "\n";
    return;
  }
  std::fputs((Line + "\n").c_str(), TranscriptFile);
  std::fflush(TranscriptFile);
}

void OpenTranscript(int32_t Team) {
  const char* Seed = std::getenv("ARENA_SCRIPT_SEED");
  Script.Seed(std::strtoull(Seed ? Seed : "0", nullptr, 10) * 31 + uint64_t(Team));
  const char* Path = std::getenv("ARENA_SCRIPT_LOG");
  if (!Path) return;
  TranscriptFile =
      std::fopen((std::string(Path) + "-team" + std::to_string(Team) + ".txt").c_str(), "w");
  if (!TranscriptFile) TranscriptFile = stderr;
  const std::string Early = Transcript;
  Transcript.clear();
  if (!Early.empty()) Note(Early.substr(0, Early.size() - 1));
}

std::string Text(bool Value) {
  return Value ? "true" : "false";
}
std::string Text(int32_t Value) {
  return std::to_string(Value);
}
std::string Text(TPoint Cell) {
  return "(" + Text(Cell.X) + "," + Text(Cell.Y) + ")";
}

int32_t AnyCoordinate() {
  return int32_t(Script.Pick(10)) - 1;
}

struct TLists {
  const IWarUnitList* Own;
  const IEnemyUnitList* Enemies;
  IWarField* Field;
  int32_t Team;
};

// A unit of either list, named by its list and place; null when both lists are empty.
IEnemyWarUnit* AnyUnit(const TLists& Lists, std::string& Name) {
  const int32_t Own = Lists.Own->Count(), Enemies = Lists.Enemies->Count();
  if (Own + Enemies == 0) return nullptr;
  const int32_t Index = int32_t(Script.Pick(uint32_t(Own + Enemies)));
  if (Index < Own) {
    Name = "own[" + Text(Index) + "]";
    return Lists.Own->Item(Index);
  }
  Name = "enemies[" + Text(Index - Own) + "]";
  return Lists.Enemies->Item(Index - Own);
}

IWarUnit* AnyOwn(const TLists& Lists, std::string& Name) {
  const int32_t Own = Lists.Own->Count();
  if (Own == 0) return nullptr;
  const int32_t Index = int32_t(Script.Pick(uint32_t(Own)));
  Name = "own[" + Text(Index) + "]";
  return Lists.Own->Item(Index);
}

void AskUnit(const TLists& Lists) {
  std::string Name;
  IEnemyWarUnit* Unit = AnyUnit(Lists, Name);
  if (!Unit) return;
  switch (Script.Pick(3)) {
    case 0:
      return Note("GetCoordinate " + Name + " -> " + Text(Unit->GetCoordinate()));
    case 1:
      return Note("GetHealth " + Name + " -> " + Text(Unit->GetHealth()));
    default:
      return Note("GetUnitType " + Name + " -> " + KindNames[Unit->GetUnitType()]);
  }
}

void AskOwn(const TLists& Lists) {
  std::string Name;
  IWarUnit* Unit = AnyOwn(Lists, Name);
  if (!Unit) return;
  switch (Script.Pick(7)) {
    case 0:
      return Note("MovePoints " + Name + " -> " + Text(Unit->MovePoints()));
    case 1:
      return Note("ShotPower " + Name + " -> " + Text(Unit->ShotPower()));
    case 2:
      return Note("UnitState " + Name + " -> " + StateNames[Unit->UnitState()]);
    case 3:
      return Note("Team " + Name + " -> " + Text(Unit->Team()));
    case 4:
      return Note("Health " + Name + " -> " + Text(Unit->Health()));
    case 5:
      return Note("UnitType " + Name + " -> " + KindNames[Unit->UnitType()]);
    default:
      return Note("IsPlaced " + Name + " -> " + Text(Unit->IsPlaced()));
  }
}

// Mostly forward, so that the armies meet and the match ends.
void MoveOwn(const TLists& Lists) {
  std::string Name;
  IWarUnit* Unit = AnyOwn(Lists, Name);
  if (!Unit) return;
  const uint32_t Roll = Script.Pick(10);
  const TDirection Forward = Lists.Team == 1 ? dRight : dLeft;
  const TDirection Direction = Roll < 6 ? Forward : TDirection(Roll - 6);
  const bool Moved = Unit->Move(Direction);
  Note(std::string("Move ") + Name + " " + DirectionNames[Direction] + " -> " + Text(Moved) +
       " enemies " + Text(Lists.Enemies->Count()));
}

// At a seen enemy's cell three times in four, anywhere else otherwise.
void ShootOwn(const TLists& Lists) {
  std::string Name;
  IWarUnit* Unit = AnyOwn(Lists, Name);
  if (!Unit) return;
  TPoint Target{AnyCoordinate(), AnyCoordinate()};
  const int32_t Enemies = Lists.Enemies->Count();
  if (Enemies > 0 && Script.Pick(4) != 0)
    Target = Lists.Enemies->Item(int32_t(Script.Pick(uint32_t(Enemies))))->GetCoordinate();
  const bool Fired = Unit->Shoot(Target.X, Target.Y);
  Note("Shoot " + Name + " " + Text(Target) + " -> " + Text(Fired) + " enemies " +
       Text(Lists.Enemies->Count()));
}

void PlaceOwn(const TLists& Lists) {
  std::string Name;
  IWarUnit* Unit = AnyOwn(Lists, Name);
  if (!Unit) return;
  const int32_t Edge = Lists.Team == 1 ? 0 : Lists.Field->Height() - 1;
  const TPoint Cell{Script.Pick(2) == 0 ? Edge : AnyCoordinate(), AnyCoordinate()};
  Note("Place " + Name + " " + Text(Cell) + " -> " + Text(Unit->Place(Cell)));
}

void AskField(const TLists& Lists) {
  switch (Script.Pick(3)) {
    case 0:
      return Note("Height -> " + Text(Lists.Field->Height()));
    case 1:
      return Note("Width -> " + Text(Lists.Field->Width()));
    default: {
      const int32_t X = AnyCoordinate(), Y = AnyCoordinate();
      return Note("Terrain " + Text(TPoint{X, Y}) + " -> " +
                  TerrainNames[Lists.Field->Terrain(X, Y)]);
    }
  }
}

void AskLists(const TLists& Lists) {
  const IWarUnitList* Own = nullptr;
  const IEnemyUnitList* Enemies = nullptr;
  IWarField* Field = nullptr;
  GetUnits(&Own, &Enemies, &Field);
  Note("GetUnits -> own " + Text(Own->Count()) + " enemies " + Text(Enemies->Count()) + " same " +
       Text(Own == Lists.Own && Enemies == Lists.Enemies));
  if (Field) Field->Release();
}

void PlayScript(const TLists& Lists, bool Placing) {
  const uint32_t Steps = Script.Pick(25);
  for (uint32_t Step = 0; Step < Steps; ++Step) {
    switch (Script.Pick(8)) {
      case 0:
        AskUnit(Lists);
        break;
      case 1:
        AskOwn(Lists);
        break;
      case 2:
      case 3:
        Placing ? PlaceOwn(Lists) : MoveOwn(Lists);
        break;
      case 4:
      case 5:
        if (!Placing) ShootOwn(Lists);
        break;
      case 6:
        AskField(Lists);
        break;
      default:
        Script.Pick(2) == 0 ? AskLists(Lists)
                            : Note("Count -> own " + Text(Lists.Own->Count()) + " enemies " +
                                   Text(Lists.Enemies->Count()));
    }
  }
}

// The lists of "GetUnits" are those of the turn; placement has only its own list, so this
// stands in for the enemies there.
class TEmptyEnemies : public IEnemyUnitList {
 public:
  int32_t Count() const override { return 0; }
  IEnemyWarUnit* Item(int32_t) const override { return nullptr; }
};

int32_t Round = 0;
int32_t OwnTeam = 0;

}  // namespace

extern "C" {

int32_t GetReleaseVersion() {
  return ReleaseVersion;
}

void Initialize() {
  Note("Initialize");
}

void PlaceUnits(int32_t TeamNumber, const IWarUnitList* YourUnits, IWarField* WarField) {
  OwnTeam = TeamNumber;
  OpenTranscript(TeamNumber);
  Note("PlaceUnits team " + Text(TeamNumber) + " own " + Text(YourUnits->Count()));
  static const TEmptyEnemies NoEnemies;
  PlayScript({YourUnits, &NoEnemies, WarField, TeamNumber}, true);
}

bool Proceed2(const IWarUnitList* YourUnits, const IEnemyUnitList* EnemyUnits,
              IWarField* WarField) {
  Note("Proceed2 round " + Text(++Round) + " own " + Text(YourUnits->Count()) + " enemies " +
       Text(EnemyUnits->Count()));
  PlayScript({YourUnits, EnemyUnits, WarField, OwnTeam}, false);
  return true;
}

void Finalize() {
  Note("Finalize");
  if (TranscriptFile) std::fclose(TranscriptFile);
  TranscriptFile = nullptr;
}
}
