// The server's pages in a real browser: headless Chromium loads the leaderboard, a player's page
// and a match's page from the running server, and the document it builds must show the
// standings, the faults' reasons as text (markup from a player never becomes markup), and the
// replay.
#include <gtest/gtest.h>

#include "tests/server/uServerFixture.h"
#include "tests/support/uHeadlessChromium.h"

namespace {

// The document as Chromium builds it from the page, scripts run.
std::string RenderedDocument(const std::string& Url, const std::filesystem::path& Profile) {
  const TChildResult Chromium =
      RunChild(HeadlessChromium(Profile, {"--virtual-time-budget=5000", "--dump-dom"}, Url));
  EXPECT_EQ(Chromium.ExitStatus, 0) << Chromium.Err;
  return Chromium.Out;
}

TEST(ServerPages, ChromiumShowsTheStandingsThePlayersFaultsAsTextAndTheReplay) {
  TScratchFolder Scratch;
  ASSERT_EQ(ServerCommand({"init", "--data", Scratch / "data"}).ExitStatus, 0);
  std::vector<std::string> Options = {"-j", "2", "--schedule", "round-robin"};
  Options.insert(Options.end(), AmpleBudgets.begin(), AmpleBudgets.end());
  TServer Server(Scratch / "data", Options);
  const std::string Token = AddAuthor(Scratch / "data", "alice");
  for (const auto& [Name, File] : {std::pair{"tactician", SamplePlayer("tactician")},
                                   {"marker", ServerTestPlayer("sp_markup_thrower")}})
    ASSERT_EQ(
        Upload(Server.Port(), {Token, Name, Name + std::string(".dll"), ReadFile(File)}).Status,
        201);
  ASSERT_TRUE(WaitFor([&] {
    const nlohmann::json Board = Get(Server.Port(), "/api/leaderboard").Json();
    return Board["players"].size() == 2 && Board["players"][0]["played"] == 2;
  }));
  const nlohmann::json Board = Get(Server.Port(), "/api/leaderboard").Json();
  const std::string Base = "http://127.0.0.1:" + std::to_string(Server.Port());

  const std::string Leaderboard = RenderedDocument(Base + "/", Scratch / "profile");
  EXPECT_NE(Leaderboard.find("tactician"), std::string::npos);
  EXPECT_LT(Leaderboard.find("tactician"), Leaderboard.find("marker")) << "best first";
  EXPECT_NE(Leaderboard.find("<svg"), std::string::npos) << "the intervals are drawn";

  const int Marker = Board["players"][1]["id"];
  const std::string Player =
      RenderedDocument(Base + "/players/" + std::to_string(Marker), Scratch / "profile");
  EXPECT_NE(Player.find("threw std::runtime_error: &lt;b id=\"injected\"&gt;"), std::string::npos)
      << Player;
  EXPECT_EQ(Player.find("<b id=\"injected\">"), std::string::npos) << "no markup from a player";
  EXPECT_NE(Player.find("<title>marker v1</title>"), std::string::npos)
      << "no script from a player ran";

  const nlohmann::json Matches = Get(Server.Port(), "/api/matches?limit=1").Json();
  const std::string Match =
      RenderedDocument(Base + "/matches/" + std::to_string(Matches["matches"][0]["id"].get<int>()),
                       Scratch / "profile");
  EXPECT_NE(Match.find("forfeit"), std::string::npos);
  EXPECT_NE(Match.find("id=\"replay\""), std::string::npos) << Match;
  EXPECT_NE(Match.find("id=\"viewer\""), std::string::npos) << "the replay viewer in the page";

#ifdef ARENA_WEB_PAGE_BUILT
  const std::string View = RenderedDocument(
      Base + "/matches/" + std::to_string(Matches["matches"][0]["id"].get<int>()) + "/view#round=1",
      Scratch / "profile");
  EXPECT_NE(View.find("<canvas"), std::string::npos) << "the web replay viewer draws the board";
#endif
}

}  // namespace
