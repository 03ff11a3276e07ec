// The Bradley-Terry ratings on result sets whose answer is known.
#include <gtest/gtest.h>

#include <cmath>

#include "tournament/uRatings.h"

namespace {

// Results of N players where Beats[i][j] games went to i against j.
struct TResults {
  // A win puts a whole point in the winner's row, a draw half a point in each row. Games counts
  // every meeting in both directions, so Points[i][j] + Points[j][i] equals Games[i][j].
  TPairTable Points;
  TPairTable Games;
  // Games is copied from Points to get the same N by N zeros, which needs Points to be declared
  // first, as members are initialised in order of declaration.
  explicit TResults(size_t N) : Points(N, std::vector<double>(N, 0)), Games(Points) {}
  // Returning the object lets calls be chained. 20 draws add 10 points to each side and 20 to both
  // Games entries.
  TResults& Add(size_t Winner, size_t Loser, int Times, bool Draw = false) {
    Points[Winner][Loser] += Draw ? Times / 2.0 : Times;
    Points[Loser][Winner] += Draw ? Times / 2.0 : 0;
    Games[Winner][Loser] += Times;
    Games[Loser][Winner] += Times;
    return *this;
  }
};

double Width(const TRating& Rating) {
  return Rating.High - Rating.Low;
}

TEST(Ratings, TwoPlayersMeetTheOddsOfTheirResults) {
  // 30 wins to 10, plus the one virtual draw: the odds are 30.5 to 10.5.
  const auto Ratings = FitRatings(TResults(2).Add(0, 1, 30).Add(1, 0, 10).Points,
                                  TResults(2).Add(0, 1, 30).Add(1, 0, 10).Games);
  // The lines below dereference both ratings, so an empty one must end the test here.
  ASSERT_TRUE(Ratings[0] && Ratings[1]);
  EXPECT_NEAR(Ratings[0]->Value - Ratings[1]->Value, EloPerStrength * std::log(30.5 / 10.5), 1e-6);
  EXPECT_NEAR(Ratings[0]->Value + Ratings[1]->Value, 2 * MeanRating, 1e-6) << "the mean is 1500";
  EXPECT_LT(Ratings[0]->Low, Ratings[0]->Value);
  EXPECT_GT(Ratings[0]->High, Ratings[0]->Value);
}

TEST(Ratings, DrawsCountHalfAWinEachWay) {
  const TResults Drawn = TResults(2).Add(0, 1, 20, true);
  const auto Ratings = FitRatings(Drawn.Points, Drawn.Games);
  EXPECT_NEAR(Ratings[0]->Value, MeanRating, 1e-9);
  EXPECT_NEAR(Ratings[1]->Value, MeanRating, 1e-9);
}

TEST(Ratings, OrderFollowsStrengthAcrossPlayersWhoNeverMeetDirectly) {
  // A chain of four: each beats the next three times in four; 0 and 3 never meet, and 3 is
  // also beaten by 1. The order must be 0, 1, 2, 3.
  TResults Chain(4);
  Chain.Add(0, 1, 30).Add(1, 0, 10).Add(1, 2, 30).Add(2, 1, 10).Add(2, 3, 30).Add(3, 2, 10);
  Chain.Add(1, 3, 8).Add(3, 1, 2).Add(0, 2, 9).Add(2, 0, 1);
  const auto Ratings = FitRatings(Chain.Points, Chain.Games);
  // Three neighbouring pairs are enough: the order of the rest follows from them.
  for (size_t I = 0; I + 1 < 4; ++I)
    EXPECT_GT(Ratings[I]->Value, Ratings[I + 1]->Value) << "player " << I << " above " << I + 1;
}

// Player 0 never loses and player 2 never wins, so a plain maximum-likelihood fit would push their
// ratings apart without end. The virtual draw counted in the first test keeps them finite.
TEST(Ratings, APerfectRecordStaysFinite) {
  const TResults Perfect = TResults(3).Add(0, 1, 10).Add(0, 2, 10).Add(1, 2, 10);
  const auto Ratings = FitRatings(Perfect.Points, Perfect.Games);
  for (const auto& Rating : Ratings) {
    ASSERT_TRUE(Rating);
    EXPECT_TRUE(std::isfinite(Rating->Value) && std::isfinite(Rating->Low) &&
                std::isfinite(Rating->High));
  }
  EXPECT_GT(Ratings[0]->Value, Ratings[1]->Value);
  EXPECT_GT(Ratings[1]->Value, Ratings[2]->Value);
}

TEST(Ratings, IntervalsShrinkAsResultsGrowAndTheEstimateHolds) {
  // Larger than a plausible width, so the first pass has nothing to beat.
  double Previous = 1e9;
  for (const int Scale : {1, 4, 16, 64}) {
    TResults Results(3);
    // Each pair plays 10 * Scale games with unchanged score shares, so only the amount of evidence
    // grows: 10 games a pair at first, 640 at the last scale.
    Results.Add(0, 1, 6 * Scale).Add(1, 0, 4 * Scale).Add(1, 2, 6 * Scale).Add(2, 1, 4 * Scale);
    Results.Add(0, 2, 7 * Scale).Add(2, 0, 3 * Scale);
    const auto Ratings = FitRatings(Results.Points, Results.Games);
    EXPECT_LT(Width(*Ratings[0]), Previous) << "scale " << Scale;
    if (Scale > 1) {
      // The error of an estimate falls with the square root of the games. The tolerance leaves
      // room for the virtual draw, which does not grow with them.
      EXPECT_NEAR(Width(*Ratings[0]) / Previous, 0.5, 0.08)
          << "four times the games, half the width";
    }
    Previous = Width(*Ratings[0]);
    EXPECT_GT(Ratings[0]->Value, Ratings[1]->Value);
    EXPECT_GT(Ratings[1]->Value, Ratings[2]->Value);
  }
  EXPECT_LT(Previous, 80) << "640 games between three players pin a rating within 40 points";
}

// Player 2's rows stay all zero, which must give an empty rating without disturbing the two who
// did play.
TEST(Ratings, APlayerWithoutGamesHasNoRating) {
  const TResults Results = TResults(3).Add(0, 1, 3).Add(1, 0, 1);
  const auto Ratings = FitRatings(Results.Points, Results.Games);
  EXPECT_TRUE(Ratings[0] && Ratings[1]);
  EXPECT_FALSE(Ratings[2]);
}

}  // namespace
