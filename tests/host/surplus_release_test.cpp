// Players reach the field and the units through raw AddRef and Release. A player that gives back
// more references than it holds must destroy nothing: the same match is played with and without
// the surplus releases, and every object the host holds still answers afterwards.
#include <gtest/gtest.h>

#include "model/uWarField.h"
#include "rules/uUnitManager.h"
#include "tests/host/uTestArena.h"

namespace {

struct TPlayed {
  TArena Arena;
  TMatchResult Result;
  TPlayerFolder Folder;
};

void Play(TPlayed& Played, const std::string& Player) {
  std::vector<TDLLInfo> Table;
  LoadDllFiles(Table,
               {Played.Folder.Add(TestPlayer(Player), "1.dll"),
                Played.Folder.Add(TestPlayer(Player), "2.dll")},
               {});
  ASSERT_EQ(Table.size(), 2u);
  Played.Result = PlayRows(Played.Arena, {"4", "1", "2", "4", "1", "2"}, Table);
}

TEST(SurplusRelease, APlayerReleasingWhatItNeverHeldDestroysNothing) {
  TPlayed Plain, Releasing;
  Play(Plain, "tp_attacker");
  Play(Releasing, "tp_releaser");
  ASSERT_EQ(Plain.Result.Outcome, TMatchOutcome::Finished) << "units fell, so units were released";

  EXPECT_EQ(Releasing.Result.Rounds, Plain.Result.Rounds) << "the same match was played";
  const TActionList& Expected = Plain.Arena.Manager->ActionsList();
  const TActionList& Got = Releasing.Arena.Manager->ActionsList();
  ASSERT_EQ(Got.Count(), Expected.Count());
  for (int32_t I = 0; I < Got.Count(); ++I) {
    const TAction A = Got.Item(I), B = Expected.Item(I);
    EXPECT_TRUE(A.ActionType == B.ActionType && A.BeginPoint == B.BeginPoint &&
                A.EndPoint == B.EndPoint && A.Health == B.Health)
        << "record " << I << " is the same in both matches";
  }

  TUnitManager& Manager = *Releasing.Arena.Manager;
  EXPECT_EQ(Releasing.Arena.Field->Height(), 8) << "the field still answers";
  EXPECT_GE(Releasing.Arena.Field->RefCount(), 1u) << "the field keeps its pin";
  EXPECT_GE(Manager.RefCount(), 1u) << "the unit manager keeps its pin";
  for (const auto& Unit : Manager.GetUnitsList()) {
    EXPECT_GE(Unit->AddRef(), 2u) << "every unit keeps its pin";
    Unit->Release();
    EXPECT_EQ(Unit->IsDead(), Unit->Health() <= 0) << "every unit, fallen or not, still answers";
  }
}

}  // namespace
