// Hundreds of random matches, checked after every single step against a plain re-computation
// of the rules.
#include <gtest/gtest.h>

#include <string>

#include "tests/rules/match_checker.h"
#include "tests/rules/random_match.h"

namespace {

TEST(RandomMatches, KeepEveryRuleAfterEveryStep) {
  constexpr uint32_t Matches = 300;
  constexpr int32_t TurnSteps = 60;
  for (uint32_t Seed = 1; Seed <= Matches; ++Seed) {
    SCOPED_TRACE("match seed " + std::to_string(Seed));
    TRandomMatch Match(Seed, TurnSteps);
    TMatchChecker Checker(Match.Manager());
    int32_t StepNumber = 0;
    for (TStep Step = Match.Step(); Step.Kind != TStepKind::Finished; Step = Match.Step()) {
      SCOPED_TRACE("step " + std::to_string(++StepNumber));
      Checker.CheckAfter(Step);
      if (::testing::Test::HasFailure()) return;
    }
  }
}

}  // namespace
