// A battle display on the real engine, offscreen: a field with the standard map, a unit manager
// whose log the replay plays (or another log given to PlayLog), and frames read back as pixels.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "display/uGraphicManager.h"
#include "display/uGraphics.h"
#include "display/uResources.h"
#include "rules/uUnitManager.h"

// A texture of solid frames, written to a picture file and loaded by the engine, so that what a
// draw put where can be told from the pixels.
TRef<IQuadTexture> MakeSolidTexture(int32_t FrameSize, const std::vector<uint32_t>& FrameColors);

class TDisplayTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;

  TGraphicManager& Replay() { return *Replayer; }
  // A fresh replayer that plays Log instead of the unit manager's.
  void PlayLog(const TActionList* Log);
  IInternalWarUnit* Unit(int32_t RosterIndex) { return Manager->GetUnitsList().Item(RosterIndex); }
  TDrawObject* Sprite(int32_t Index) { return Replay().DrawObjects().at(Index).get(); }

  // One frame of dt seconds, as the frame clock draws it.
  void Frame(double dt);
  // Frames of dt until the record being replayed is done.
  void FinishRecord(double dt);
  // Frames of dt until the replay has caught up with the log.
  void CatchUp(double dt);
  std::vector<uint32_t> Pixels() const;
  uint32_t PixelAt(int32_t X, int32_t Y) const { return Pixels()[size_t(Y) * 640 + size_t(X)]; }

  TWarField* Field = nullptr;
  TUnitManager* Manager = nullptr;
  std::unique_ptr<TGraphicManager> Replayer;
};
