// The action replayer: owns the action log and plays it back, one record at a time, as animation.
#pragma once

#include <cstdint>

#include "display/uActionLog.h"

class TWarField;

class TGraphicManager {
 public:
  explicit TGraphicManager(TWarField* WarField);
  TGraphicManager(const TGraphicManager&) = delete;
  TGraphicManager& operator=(const TGraphicManager&) = delete;

  TActionList& ActionsList() { return FActionsList; }
  const TActionList& ActionsList() const { return FActionsList; }

  int32_t FrameCounter() const { return FFrameCounter; }
  double CurrentTimer() const { return FCurrentTimer; }

 private:
  int32_t FFrameCounter = 0;
  TActionList FActionsList;
  TWarField* FWarField;
  double FCurrentTimer = 0;
};
