// The action replayer: plays an action log back at its own pace, one record after another, as
// animation, trailing whoever writes the log by as much as it must. It is given the log and the
// field; the records name the units it draws (the rules' own, or stand-ins read from a file).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "display/uDrawEffect.h"
#include "display/uDrawObject.h"
#include "model/uActionLog.h"

class TWarField;

class TGraphicManager {
 public:
  // Neither the field nor the log is owned; both outlive the replayer.
  TGraphicManager(TWarField* WarField, const TActionList* ActionsList);
  TGraphicManager(const TGraphicManager&) = delete;
  TGraphicManager& operator=(const TGraphicManager&) = delete;

  // The log played. The replay reads it only through its locked count and copy.
  const TActionList& ActionsList() const { return *FActionsList; }

  // Draws one frame (field, sprites, effects) and advances the replay by dt seconds. Runs on the
  // frame clock's thread, between the renderer's begin and end of frame.
  void Draw(double dt);
  // The two halves of Draw, for a viewer that pauses: one step of the record being replayed, and
  // the frame's picture as the replay stands. Advance answers the part of dt left over when the
  // record ended within it (all of it for an arrival or a death, which take no time), 0 while the
  // record goes on: a viewer that plays on with it shows every record for its whole time, at
  // any frame rate.
  double Advance(double dt);
  void DrawScene();
  // Carries out every record before Record at once, with nothing drawn: the board then stands as
  // it does after playing the log to there frame by frame. Records already replayed stay so.
  void FastForward(int32_t Record);

  // What the replay is at, for whoever watches it.
  int32_t FrameCounter() const { return FFrameCounter; }
  double CurrentTimer() const { return FCurrentTimer; }
  const std::vector<std::unique_ptr<TDrawObject>>& DrawObjects() const { return FDrawObjects; }
  const std::vector<TDrawEffect>& Effects() const { return EffectsList; }
  // Whether the replay has nothing left to play and no effect is alive: every frame drawn from
  // now on, until a record arrives, shows the same picture.
  bool IsResting() const { return FFrameCounter >= FActionsList->Count() && EffectsList.empty(); }

 private:
  // One frame's step of the record being replayed.
  void Replay(const TAction& Action, double dt);
  void ReplayAdd(const TAction& Action);
  void ReplayMove(const TAction& Action, TDrawObject* Sprite, double dt);
  void ReplayShoot(const TAction& Action, TDrawObject* Sprite, double dt);
  void ReplayTakeDamage(const TAction& Action, TDrawObject* Sprite, double dt);
  void ReplayDie(const TDrawObject* Sprite);
  void ReplayExplosion(const TAction& Action, double dt);
  // The record under way ends once Duration has passed; what is left of the frame's time is kept.
  void EndRecord(double Duration);
  TDrawObject* SpriteOf(const IInternalWarUnit* Unit) const;
  void DrawEffects();

  int32_t FFrameCounter = 0;
  std::vector<std::unique_ptr<TDrawObject>> FDrawObjects;
  const TActionList* FActionsList;
  TWarField* FWarField;
  double FCurrentTimer = 0;
  double FLeftOver = 0;  // of the last Advance
  std::vector<TDrawEffect> EffectsList;
};
