// Ratings of a database whose players never all met: both players rebuilt between two runs make
// two pairs that never played each other. Every rating is finite, equal records rate alike, and
// the report draws them.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

#include "tests/tournament/uTournamentFixture.h"

namespace {

TEST(HardenedRatings, PlayersWhoNeverMetAreRatedOnOneFiniteScale) {
  TScratchFolder Scratch;
  const std::filesystem::path Idle = Scratch / "idle.dll", Rusher = Scratch / "rusher.dll";
  std::filesystem::copy_file(SamplePlayer("idle"), Idle);
  std::filesystem::copy_file(SamplePlayer("rusher"), Rusher);
  // Both runs use the same words, so the second finds the first one's database and the changed
  // files under their old paths.
  const std::vector<std::string> Arguments = {"--db", Scratch / "t.sqlite", "--quiet", Idle,
                                              Rusher};
  ASSERT_EQ(Tournament(Arguments).ExitStatus, 0);
  // A rebuild: the same players with other bytes are new entrants.
  for (const std::filesystem::path& Player : {Idle, Rusher})
    std::ofstream(Player, std::ios::app) << "rebuilt";
  ASSERT_EQ(Tournament(Arguments).ExitStatus, 0);

  const TChildResult Json = Tournament(
      {"standings", "--db", Scratch / "t.sqlite", "--json", "--report", Scratch / "r.html"});
  ASSERT_EQ(Json.ExitStatus, 0) << Json.Err;
  const auto Standings = nlohmann::json::parse(Json.Out);
  // Two players in two builds each make four entrants, and only those of the same run have met.
  ASSERT_EQ(Standings.at("players").size(), 4u) << Json.Out;
  std::map<std::string, std::vector<double>> ByName;
  for (const auto& Player : Standings.at("players")) {
    // JSON has no infinity or NaN, and nlohmann writes them as null, so the check for a number is
    // the one that would catch them.
    for (const char* Field : {"rating", "low", "high"})
      EXPECT_TRUE(Player.at(Field).is_number() && std::isfinite(Player.at(Field).get<double>()))
          << Field << " of " << Player;
    const std::string Name = Player.at("name");
    // Cutting the name at the # puts both builds of a player under one key; a name without one is
    // kept whole.
    ByName[Name.substr(0, Name.find('#'))].push_back(Player.at("rating"));
  }
  for (const auto& [Name, Ratings] : ByName) {
    ASSERT_EQ(Ratings.size(), 2u) << Name;
    EXPECT_DOUBLE_EQ(Ratings[0], Ratings[1]) << Name << ": equal records rate alike";
  }
  // Holds only if the scale follows the results within a pair, as rusher beats idle.
  EXPECT_GT(ByName["rusher"][0], ByName["idle"][0]);
  EXPECT_NE(ReadFile(Scratch / "r.html").find("</svg>"), std::string::npos);
}

}  // namespace

namespace {

TEST(HardenedNames, ControlAndBidirectionalCharactersAreShownByTheirCodes) {
  TScratchFolder Scratch;
  // The three bytes are U+202E, the right-to-left override, which makes "gpj" after it read as
  // "jpg" on screen.
  const std::filesystem::path Spoof = Scratch / "evil\xE2\x80\xAEgpj\nrow.dll";
  std::filesystem::copy_file(SamplePlayer("idle"), Spoof);
  const TChildResult Play = Tournament({"--db", Scratch / "t.sqlite", "--quiet", "--report",
                                        Scratch / "r.html", Spoof, SamplePlayer("rusher")});
  ASSERT_EQ(Play.ExitStatus, 0) << Play.Err;
  // The same name has to be escaped in the printed standings and in the HTML report.
  for (const std::string& Shown : {Play.Out, ReadFile(Scratch / "r.html")}) {
    EXPECT_NE(Shown.find("evil\\u202egpj\\u000arow"), std::string::npos) << Shown;
    EXPECT_EQ(Shown.find("\xE2\x80\xAE"), std::string::npos) << "no raw U+202E";
    EXPECT_EQ(Shown.find("gpj\nrow"), std::string::npos) << "no raw line feed in a name";
  }
}

}  // namespace
