// A replay file made playable: the field laid from its rows, one stand-in unit for each unit of
// its roster, and an action log of its records that names the stand-ins, for the replayer to
// play as it plays the rules' own log.
#pragma once

#include <cstdint>
#include <vector>

#include "model/uActionLog.h"
#include "model/uWarField.h"
#include "replay/uReplayFile.h"

class TReplayLog {
 public:
  explicit TReplayLog(const TReplay& Replay);
  TReplayLog(const TReplayLog&) = delete;
  TReplayLog& operator=(const TReplayLog&) = delete;

  const TActionList& ActionsList() const { return FActionsList; }
  // Takes the records that Replay gained since, when it grows as a match goes: the stand-ins
  // stay those of the placement, which is over before any turn.
  void Extend(const TReplay& Replay);
  TWarField* WarField() const { return FWarField; }

 private:
  // The field and the stand-ins pin themselves, as the rules' own do; a viewer makes them once.
  TWarField* FWarField;
  std::vector<TRef<IInternalWarUnit>> FUnits;
  TActionList FActionsList;
};
