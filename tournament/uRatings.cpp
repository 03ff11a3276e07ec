#include "tournament/uRatings.h"

#include <cmath>
#include <cstddef>

namespace {

using TMatrix = std::vector<std::vector<double>>;
using TVector = std::vector<double>;

constexpr double VirtualDraws = 1;
constexpr double Z95 = 1.959963984540054;

// The inverse of a symmetric positive definite matrix, by Gauss-Jordan elimination.
TMatrix Inverse(TMatrix A) {
  const size_t N = A.size();
  TMatrix Result(N, TVector(N, 0));
  for (size_t I = 0; I < N; ++I)
    Result[I][I] = 1;
  for (size_t Column = 0; Column < N; ++Column) {
    size_t Pivot = Column;
    for (size_t Row = Column + 1; Row < N; ++Row)
      if (std::fabs(A[Row][Column]) > std::fabs(A[Pivot][Column])) Pivot = Row;
    std::swap(A[Column], A[Pivot]);
    std::swap(Result[Column], Result[Pivot]);
    const double Diagonal = A[Column][Column];
    for (size_t K = 0; K < N; ++K) {
      A[Column][K] /= Diagonal;
      Result[Column][K] /= Diagonal;
    }
    for (size_t Row = 0; Row < N; ++Row) {
      if (Row == Column) continue;
      const double Factor = A[Row][Column];
      if (Factor == 0) continue;
      for (size_t K = 0; K < N; ++K) {
        A[Row][K] -= Factor * A[Column][K];
        Result[Row][K] -= Factor * Result[Column][K];
      }
    }
  }
  return Result;
}

struct TFit {
  const TPairTable& Points;
  const TPairTable& Games;
  size_t N;

  double Win(const TVector& S, size_t I, size_t J) const { return 1 / (1 + std::exp(S[J] - S[I])); }

  double LogLikelihood(const TVector& S) const {
    double Sum = 0;
    for (size_t I = 0; I < N; ++I)
      for (size_t J = 0; J < N; ++J)
        if (I != J && Games[I][J] > 0) Sum += Points[I][J] * std::log(Win(S, I, J));
    return Sum;
  }

  // The negative Hessian, with the direction of a common shift (to which the likelihood is
  // blind) made stiff, so that the matrix can be inverted and the mean stays where it is.
  TMatrix Information(const TVector& S) const {
    TMatrix H(N, TVector(N, 1.0 / double(N)));
    for (size_t I = 0; I < N; ++I)
      for (size_t J = 0; J < N; ++J) {
        if (I == J || Games[I][J] == 0) continue;
        const double P = Win(S, I, J);
        const double Weight = Games[I][J] * P * (1 - P);
        H[I][I] += Weight;
        H[I][J] -= Weight;
      }
    return H;
  }

  TVector Gradient(const TVector& S) const {
    TVector G(N, 0);
    for (size_t I = 0; I < N; ++I)
      for (size_t J = 0; J < N; ++J)
        if (I != J && Games[I][J] > 0) G[I] += Points[I][J] - Games[I][J] * Win(S, I, J);
    return G;
  }

  TVector Maximum() const {
    TVector S(N, 0);
    double Current = LogLikelihood(S);
    for (int Iteration = 0; Iteration < 200; ++Iteration) {
      const TMatrix Covariance = Inverse(Information(S));
      const TVector G = Gradient(S);
      TVector Step(N, 0);
      for (size_t I = 0; I < N; ++I)
        for (size_t J = 0; J < N; ++J)
          Step[I] += Covariance[I][J] * G[J];
      // Newton's step on a concave function, halved while it would go downhill.
      for (double Length = 1; Length > 1e-6; Length /= 2) {
        TVector Next = S;
        for (size_t I = 0; I < N; ++I)
          Next[I] += Length * Step[I];
        const double Value = LogLikelihood(Next);
        if (Value >= Current - 1e-12) {
          S = Next;
          Current = Value;
          break;
        }
      }
      double Largest = 0;
      for (const double Component : Step)
        Largest = std::max(Largest, std::fabs(Component));
      if (Largest < 1e-12) break;
    }
    return S;
  }
};

}  // namespace

std::vector<std::optional<TRating>> FitRatings(const TPairTable& Points, const TPairTable& Games) {
  const size_t All = Points.size();
  std::vector<size_t> Rated;
  for (size_t I = 0; I < All; ++I) {
    double Played = 0;
    for (size_t J = 0; J < All; ++J)
      Played += Games[I][J];
    if (Played > 0) Rated.push_back(I);
  }
  const size_t N = Rated.size();
  TPairTable WithDraws(N, TVector(N, 0)), GamesWithDraws(N, TVector(N, 0));
  // Every pair, played or not, so that players who never met are still tied to one another and
  // the fit has one finite maximum.
  for (size_t I = 0; I < N; ++I)
    for (size_t J = 0; J < N; ++J) {
      if (I == J) continue;
      WithDraws[I][J] = Points[Rated[I]][Rated[J]] + VirtualDraws / 2;
      GamesWithDraws[I][J] = Games[Rated[I]][Rated[J]] + VirtualDraws;
    }
  std::vector<std::optional<TRating>> Ratings(All);
  if (N == 0) return Ratings;
  const TFit Fit{WithDraws, GamesWithDraws, N};
  const TVector S = Fit.Maximum();
  const TMatrix Covariance = Inverse(Fit.Information(S));
  double Mean = 0;
  for (const double Strength : S)
    Mean += Strength / double(N);
  for (size_t I = 0; I < N; ++I) {
    const double Value = MeanRating + EloPerStrength * (S[I] - Mean);
    const double Variance = std::max(0.0, Covariance[I][I] - 1.0 / double(N));
    const double Half = Z95 * EloPerStrength * std::sqrt(Variance);
    // What the arithmetic cannot tell is no rating: nothing is shown rather than a value that
    // is not finite.
    if (std::isfinite(Value) && std::isfinite(Half))
      Ratings[Rated[I]] = TRating{Value, Value - Half, Value + Half};
  }
  return Ratings;
}
