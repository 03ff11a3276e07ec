#include "tests/rules/match_transcript.h"

#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

TTranscript::TTranscript(TUnitManager& Manager)
    : FManager(Manager), FEnemies(Manager.GetVisibleUnitsList(Manager.CurrentTeam())) {}

void TTranscript::Fold(int64_t Value) {
  // FNV-1a over the eight bytes of the value.
  for (int Byte = 0; Byte < 8; ++Byte) {
    FDigest ^= uint64_t(Value >> (8 * Byte)) & 0xFF;
    FDigest *= 1099511628211ull;
  }
}

void TTranscript::Fold(TPoint Point) {
  Fold(Point.X);
  Fold(Point.Y);
}

int32_t TTranscript::RosterIndex(const void* Unit) const {
  const TInternalUnitList& Roster = FManager.GetUnitsList();
  for (int32_t I = 0; I < Roster.Count(); ++I) {
    IInternalWarUnit* Candidate = Roster.Item(I);
    if (Unit == Candidate || Unit == static_cast<IWarUnit*>(Candidate) ||
        Unit == static_cast<IEnemyWarUnit*>(Candidate))
      return I;
  }
  return -1;
}

void TTranscript::Record(int32_t Kind, bool Answer) {
  Fold(Kind);
  Fold(Answer);
  Fold(FManager.CurrentTeam());
  RecordUnits();
  RecordLists();
  Fold(FManager.GameOver());
  RecordLog();
}

void TTranscript::RecordUnits() {
  for (const auto& Unit : FManager.GetUnitsList()) {
    Fold(Unit->Coordinate());
    Fold(Unit->Health());
    Fold(Unit->IsDead());
    Fold(Unit->IsPlaced());
    Fold(Unit->IsVisible());
    Fold(Unit->GetCoordinate());
    Fold(Unit->GetHealth());
    Fold(Unit->GetUnitType());
    Fold(Unit->MovePoints());
    Fold(Unit->UnitState());
  }
}

void TTranscript::RecordLists() {
  // The enemy list is read as a player holds it, without asking again (asking refreshes it).
  Fold(FEnemies.Count());
  for (int32_t I = 0; I < FEnemies.Count(); ++I)
    Fold(RosterIndex(FEnemies.Item(I)));
  const TWarUnitList& Own = FManager.GetTeamUnitsList(FManager.CurrentTeam());
  Fold(Own.Count());
  for (int32_t I = 0; I < Own.Count(); ++I)
    Fold(RosterIndex(Own.Item(I)));
}

void TTranscript::RecordLog() {
  const TActionList& Log = FManager.ActionsList();
  for (; FRecordsSeen < Log.Count(); ++FRecordsSeen) {
    const TAction Record = Log.Item(FRecordsSeen);
    Fold(Record.ActionType);
    Fold(Record.BeginPoint);
    Fold(Record.EndPoint);
    Fold(RosterIndex(Record.FUnit.Get()));
    Fold(Record.Health);
  }
}

namespace {

std::map<std::string, uint64_t> ReadDigests(const std::filesystem::path& File) {
  std::map<std::string, uint64_t> Digests;
  std::ifstream In(File);
  std::string Name;
  uint64_t Digest = 0;
  while (In >> Name >> std::hex >> Digest)
    Digests[Name] = Digest;
  return Digests;
}

void WriteDigests(const std::map<std::string, uint64_t>& Digests, const char* File) {
  std::ofstream Out(File);
  for (const auto& [Name, Digest] : Digests)
    Out << Name << ' ' << std::hex << Digest << '\n';
}

}  // namespace

void ExpectRecordedDigests(const std::map<std::string, uint64_t>& Digests,
                           const std::filesystem::path& File) {
  if (const char* Recording = std::getenv("ARENA_RECORD_DIGESTS"))
    return WriteDigests(Digests, Recording);
  const std::map<std::string, uint64_t> Recorded = ReadDigests(File);
  ASSERT_EQ(Recorded.size(), Digests.size()) << "every match has a recorded digest";
  for (const auto& [Name, Digest] : Digests) {
    const auto Found = Recorded.find(Name);
    EXPECT_TRUE(Found != Recorded.end() && Found->second == Digest) << Name << " plays as recorded";
  }
}
