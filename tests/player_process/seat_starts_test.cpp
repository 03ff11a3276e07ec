// The players of a match are started together, in one exchange with the warm process: a player
// whose process cannot be started loses for its own team, whichever team that is, and the other
// player is seated as it would be alone.
#include <gtest/gtest.h>

#include <string>

#include "match/uProcessPlayers.h"
#include "tests/player_process/uRunArena.h"

namespace {

TEST(SeatStarts, APlayerWhoseProcessCannotStartLosesForItsOwnTeamAlone) {
  TProcessOptions Options;
  Options.Helper = ARENA_PLAYER;
  // A path the warm process's order has no room for: that order alone fails.
  const std::filesystem::path Unstartable = "/" + std::string(5000, 'n') + ".dll";
  for (const int32_t FailingTeam : {1, 2}) {
    SCOPED_TRACE("team " + std::to_string(FailingTeam) + " cannot start");
    std::vector<std::filesystem::path> Files = {SamplePlayer("idle"), SamplePlayer("idle")};
    Files[FailingTeam - 1] = Unstartable;
    TSeating Seating = LoadProcessSeats(Options, {}, Files, {});
    ASSERT_TRUE(Seating.Fault);
    EXPECT_EQ(Seating.Fault->Team, FailingTeam);
    EXPECT_EQ(Seating.Fault->Player, Unstartable.filename().string());
    EXPECT_EQ(Seating.Fault->Entry, TEntry::Load);
    EXPECT_NE(Seating.Fault->Reason.find("cannot serve: cannot start the player program"),
              std::string::npos)
        << Seating.Fault->Reason;
    EXPECT_NE(Seating.Fault->Reason.find("File name too long"), std::string::npos)
        << Seating.Fault->Reason;
    // The teams before the failing one are seated, their libraries loaded.
    ASSERT_EQ(Seating.Seats.size(), size_t(FailingTeam - 1));
    for (const auto& Seat : Seating.Seats) {
      EXPECT_EQ(Seat->FileName(), "idle.dll");
      Seat->Dismiss();
    }
  }
}

}  // namespace
