// Whole matches of the sample players through the real loader and driver, each folded into a
// digest of its log and its result, compared with the digests recorded from the rules before
// they were made faster.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "rules/uUnitManager.h"
#include "tests/host/uTestArena.h"
#include "tests/rules/match_transcript.h"

namespace {

struct TPairing {
  const char* Team1;
  const char* Team2;
};

constexpr TPairing Pairings[] = {{"tactician", "rusher"},    {"rusher", "tactician"},
                                 {"tactician", "tactician"}, {"rusher", "rusher"},
                                 {"idle", "rusher"},         {"tactician", "idle"}};
const TArmyCounts Armies[] = {{"4", "1", "2", "4", "1", "2"},
                              {"8", "0", "0", "2", "2", "2"},
                              {"1", "1", "1", "0", "3", "5"},
                              {"5", "1", "2", "2", "3", "3"},
                              {"3", "3", "3", "3", "3", "3"}};

uint64_t PlayPairing(const TPairing& Pairing, const TArmyCounts& Counts) {
  TPlayerFolder Folder;
  std::vector<TDLLInfo> Rows;
  LoadDllFiles(Rows,
               {Folder.Add(SamplePlayer(Pairing.Team1), "0.dll"),
                Folder.Add(SamplePlayer(Pairing.Team2), "1.dll")},
               {});
  TArena Arena;
  const TMatchResult Result = PlayRows(Arena, Counts, Rows);
  TTranscript Transcript(*Arena.Manager);
  Transcript.Record(int32_t(Result.Outcome), Result.Rounds);
  return Transcript.Digest();
}

TEST(MatchTranscripts, SamplePlayersPlayAsRecorded) {
  std::map<std::string, uint64_t> Digests;
  for (const TPairing& Pairing : Pairings)
    for (size_t Army = 0; Army < std::size(Armies); ++Army)
      Digests[std::string(Pairing.Team1) + "-" + Pairing.Team2 + "-army" + std::to_string(Army)] =
          PlayPairing(Pairing, Armies[Army]);
  ExpectRecordedDigests(Digests, ARENA_RULES_FIXTURES "/sample_match_digests.txt");
}

}  // namespace
