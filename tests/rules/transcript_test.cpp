// Random matches played step by step, each folded into a digest of everything it lets anyone
// observe, compared with the digests recorded from the rules before they were made faster: the
// faster rules give every call the same answer and write the same log.
#include <gtest/gtest.h>

#include <string>

#include "tests/rules/match_transcript.h"
#include "tests/rules/random_match.h"

namespace {

constexpr uint32_t Matches = 500;
constexpr int32_t TurnSteps = 200;

uint64_t PlayRandomMatch(uint32_t Seed) {
  TRandomMatch Match(Seed, TurnSteps);
  TTranscript Transcript(Match.Manager());
  for (TStep Step = Match.Step(); Step.Kind != TStepKind::Finished; Step = Match.Step())
    Transcript.Record(int32_t(Step.Kind), Step.Answer);
  return Transcript.Digest();
}

TEST(Transcripts, RandomMatchesPlayAsRecorded) {
  std::map<std::string, uint64_t> Digests;
  for (uint32_t Seed = 1; Seed <= Matches; ++Seed)
    Digests["seed-" + std::to_string(Seed)] = PlayRandomMatch(Seed);
  ExpectRecordedDigests(Digests, ARENA_RULES_FIXTURES "/random_match_digests.txt");
}

}  // namespace
