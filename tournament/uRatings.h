// Ratings from a Bradley-Terry model: player i beats player j with probability
// 1 / (1 + exp(s_j - s_i)); a draw counts as half a win each way. The strengths are fitted by
// maximum likelihood with Newton's method and shown on the familiar Elo scale, 400 points to a
// factor of ten in the odds, the players' mean at 1500.
#pragma once

#include <optional>
#include <vector>

struct TRating {
  double Value = 0;  // the rating
  double Low = 0;    // the 95% interval around it
  double High = 0;
};

// A square table: Points[i][j] is what player i scored against player j (a win 1, a draw 0.5),
// Games[i][j] = Games[j][i] the number of games between them.
using TPairTable = std::vector<std::vector<double>>;

// One rating for each player that has played a game, nothing for the others.
//
// A player who won every game, or lost every game, has no finite maximum of the likelihood: its
// strength would run off to infinity; and players who never met, directly or through others,
// share no scale. So every pair of rated players also counts one virtual draw, the usual prior
// for such fits, which ties them all into one table; its weight fades as games accumulate.
// A value that still comes out not finite leaves that player without a rating. The intervals come
// from the curvature of the log-likelihood at its maximum (the inverse of the observed Fisher
// information, the strengths' mean held fixed).
std::vector<std::optional<TRating>> FitRatings(const TPairTable& Points, const TPairTable& Games);

// The rating scale: Elo points per unit of strength.
inline constexpr double EloPerStrength = 173.717792761300;  // 400 / ln 10
inline constexpr double MeanRating = 1500;
