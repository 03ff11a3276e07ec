// A whole match between two scripted players that know the arena only through the interfaces a
// player library is handed, driven the way the match host drives one.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/model/model_test_support.h"
#include "tests/rules/rules_test_support.h"

namespace {

// Artillery falls to 0 here, but CanHit settles its range before asking, so that 0 is never used.
int32_t Reach(TWarUnitType Kind) {
  return Kind == utTank ? 3 : Kind == utSoldier ? 2 : 0;
}

// Counts steps along the grid, not the straight line: from {0, 7} to {3, 1} is 3 + 6 = 9.
int32_t Distance(TPoint A, TPoint B) {
  return std::abs(A.X - B.X) + std::abs(A.Y - B.Y);
}

// A player that fires at whatever it can hit and otherwise walks its units toward a meeting
// point that both players agree on, which moves around the field as the rounds pass.
class TScriptedPlayer {
 public:
  void PlaceUnits(int32_t TeamNumber, const IWarUnitList* Units, IWarField* Field) {
    const int32_t Column = TeamNumber == 1 ? 0 : Field->Height() - 1;
    // Places every second unit only: of seven, items 0, 2, 4 and 6 go to rows 7, 5, 3 and 1. The
    // rest stay unplaced for the manager's own PlaceUnits, so the match covers both ways of
    // placing.
    for (int32_t I = 0; I < Units->Count(); I += 2)
      Units->Item(I)->Place({Column, 7 - I});
  }

  // A unit that fires from where it stands does not walk; one with nothing to hit walks and then
  // tries once more. Health is tested first because the list keeps dead units.
  bool Proceed(const IWarUnitList* Units, const IEnemyUnitList* Enemies, IWarField* Field) {
    ++FRound;
    for (int32_t I = 0; I < Units->Count(); ++I) {
      IWarUnit* Unit = Units->Item(I);
      if (Unit->Health() <= 0 || FireAtSomeone(Unit, Enemies)) continue;
      Advance(Unit, Enemies, Field);
      FireAtSomeone(Unit, Enemies);
    }
    return true;
  }

 private:
  static bool CanHit(IWarUnit* Unit, TPoint Target) {
    const TPoint From = Unit->GetCoordinate();
    // Artillery hits anything outside the square of cells around it: from {2, 2} it can reach {4,
    // 2} but not {3, 3}.
    if (Unit->UnitType() == utArtillery)
      return std::abs(Target.X - From.X) > 1 || std::abs(Target.Y - From.Y) > 1;
    // The others need a shared row or column, so a tank at {0, 0} can hit {0, 3} but not {1, 1},
    // near as that is.
    const bool InLine = Target.X == From.X || Target.Y == From.Y;
    return InLine && Distance(From, Target) <= Reach(Unit->UnitType());
  }

  static bool FireAtSomeone(IWarUnit* Unit, const IEnemyUnitList* Enemies) {
    for (int32_t I = 0; I < Enemies->Count(); ++I) {
      const TPoint Target = Enemies->Item(I)->GetCoordinate();
      // A refused shot passes on to the next enemy in the list; the first accepted one ends the
      // search.
      if (CanHit(Unit, Target) && Unit->Shoot(Target.X, Target.Y)) return true;
    }
    return false;
  }

  TPoint Goal(const IEnemyUnitList* Enemies) const {
    static constexpr TPoint MeetingPoints[] = {{3, 1}, {6, 3}, {4, 6}, {1, 4}, {3, 3}};
    if (Enemies->Count() > 0) return Enemies->Item(0)->GetCoordinate();
    // Integer division keeps a point for five rounds: rounds 1 to 4 give index 0, 5 to 9 index 1,
    // and round 25 wraps back to 0. Both players count one round per Proceed, so they agree
    // without talking.
    return MeetingPoints[(FRound / 5) % 5];
  }

  static TPoint Neighbour(TPoint From, TDirection Direction) {
    switch (Direction) {
      case dRight:
        return {From.X + 1, From.Y};
      case dLeft:
        return {From.X - 1, From.Y};
      case dUp:
        // Y grows downward, so going up lowers it.
        return {From.X, From.Y - 1};
      default:
        return {From.X, From.Y + 1};
    }
  }

  // One step toward the goal: along X first, then along Y, then any way onto open ground.
  static bool StepToward(IWarUnit* Unit, TPoint To, IWarField* Field) {
    const TPoint From = Unit->GetCoordinate();
    // The two preferred ways come first, then all four as a fallback; a repeated way costs only
    // another try. From {0, 7} toward {3, 1} the order is right, up, down, up, right, left.
    const TDirection Ways[] = {
        To.X > From.X ? dRight : dLeft, To.Y > From.Y ? dDown : dUp, dDown, dUp, dRight, dLeft};
    for (TDirection Way : Ways) {
      const TPoint Next = Neighbour(From, Way);
      const TTerrain Ground = Field->Terrain(Next.X, Next.Y);
      if (Ground != tLake && Ground != tError && Unit->Move(Way)) return true;
    }
    return false;
  }

  void Advance(IWarUnit* Unit, const IEnemyUnitList* Enemies, IWarField* Field) {
    while (Unit->MovePoints() > 0) {
      // The goal is worked out anew before each step, so an enemy that appears in the list on the
      // way becomes the goal at once. Stopping at distance 1 avoids stepping onto the goal's own
      // cell, and a failed step ends the loop.
      const TPoint To = Goal(Enemies);
      if (Distance(Unit->GetCoordinate(), To) <= 1 || !StepToward(Unit, To, Field)) return;
    }
  }

  int32_t FRound = 0;
};

TEST_F(RulesTest, ScriptedMatchEndsWithOneTeamLeft) {
  for (int32_t Team = 1; Team <= 2; ++Team)
    for (TWarUnitType Kind :
         {utSoldier, utSoldier, utSoldier, utSoldier, utTank, utArtillery, utArtillery})
      ASSERT_TRUE(Manager.AddUnit(Kind, Team));
  TScriptedPlayer Players[2];
  Manager.SetTeamTurn(0);
  for (int32_t Team = 1; Team <= 2; ++Team)
    Players[Team - 1].PlaceUnits(Team, &Manager.GetTeamUnitsList(Team), &Field);
  ASSERT_TRUE(Manager.PlaceUnits()) << "seven units a team fit on the edges";
  int32_t Round = 0;
  bool Over = false;
  // The limit keeps a stalled match from running forever; it then fails at the check of Over.
  while (!Over && Round < 1000) {
    ++Round;
    for (int32_t Team = 1; Team <= 2; ++Team) {
      Manager.SetTeamTurn(Team);
      const TEnemyUnitList& Enemies = Manager.GetVisibleUnitsList(Team);
      const TWarUnitList& Own = Manager.GetTeamUnitsList(Team);
      Players[Team - 1].Proceed(&Own, &Enemies, &Field);
      Over = Manager.GameOver();
    }
  }
  EXPECT_TRUE(Over) << "the match ends before the round limit, after " << Round << " rounds";
  // GameOver also holds when nobody lives, so the survivors are counted separately, by health,
  // since the lists keep the dead.
  int32_t TeamsLeft = 0;
  for (int32_t Team = 1; Team <= 2; ++Team) {
    const TWarUnitList& Units = Manager.GetTeamUnitsList(Team);
    bool Alive = false;
    for (int32_t I = 0; I < Units.Count(); ++I)
      Alive = Alive || Units.Item(I)->Health() > 0;
    TeamsLeft += Alive ? 1 : 0;
  }
  EXPECT_EQ(TeamsLeft, 1) << "one team is left standing";
}

}  // namespace
