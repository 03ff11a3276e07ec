// Reads a byte stream as a replay file, as the viewer, the exporter and the web page would read
// a file from anywhere: it is read or refused with a reason, never more. A replay that is read is
// made playable (the field from its rows, the log of its records) and its board told at the
// start of every turn and at the end, which must keep every unit of a team and its health no
// higher than its kind's.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "model/uUnitKinds.h"
#include "replay/uReplayBoard.h"
#include "replay/uReplayFile.h"
#include "replay/uReplayLog.h"

namespace {

void CheckBoard(const TReplay& Replay, size_t Count) {
  for (const TBoardUnit& Unit : BoardAfter(Replay, Count))
    if ((Unit.Team != 1 && Unit.Team != 2) || Unit.Health > UnitKind(Unit.Kind).Health)
      std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  std::istringstream Stream(std::string(reinterpret_cast<const char*>(Data), Size));
  try {
    const TReplay Replay = ReadReplay(Stream, "fuzz");
    const TReplayLog Log(Replay);
    for (const TReplayTurn& Turn : Replay.Turns)
      CheckBoard(Replay, size_t(Turn.FirstRecord));
    CheckBoard(Replay, Replay.Records.size());
  } catch (const EReplayError& Refused) {
    if (std::string(Refused.what()).empty()) std::abort();
  }
  return 0;
}
