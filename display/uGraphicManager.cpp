#include "display/uGraphicManager.h"

#include <algorithm>
#include <cmath>

#include "display/uGraphics.h"
#include "display/uResources.h"
#include "model/uWarField.h"

namespace {

constexpr double MoveTime = 0.5;
constexpr double ShotTime = 0.4;
constexpr double HitTime = 1.0;
constexpr double ExplosionTime = 0.6;
constexpr double BlinkTime = 0.2;

std::unique_ptr<TDrawObject> MakeSprite(IInternalWarUnit* Unit) {
  switch (Unit->UnitType()) {
    case utSoldier:
      return std::make_unique<TDrawSoldier>(Unit);
    case utTank:
      return std::make_unique<TDrawTank>(Unit);
    case utArtillery:
      return std::make_unique<TDrawArtillery>(Unit);
    default:
      return nullptr;
  }
}

}  // namespace

TGraphicManager::TGraphicManager(TWarField* WarField, const TActionList* ActionsList)
    : FActionsList(ActionsList), FWarField(WarField) {}

// The step comes before any drawing, as it draws nothing itself and the field does not depend on
// it.
void TGraphicManager::Draw(double dt) {
  Advance(dt);
  DrawScene();
}

double TGraphicManager::Advance(double dt) {
  FLeftOver = 0;
  if (FFrameCounter < FActionsList->Count()) Replay(FActionsList->Item(FFrameCounter), dt);
  return FLeftOver;
}

void TGraphicManager::FastForward(int32_t Record) {
  const int32_t Last = std::min(Record, FActionsList->Count());
  if (FFrameCounter >= Last) return;
  // Longer than any record lasts, so that each one ends in its one step.
  constexpr double WholeRecord = HitTime;
  while (FFrameCounter < Last)
    Replay(FActionsList->Item(FFrameCounter), WholeRecord);
  // Played frame by frame, the frame that ends an explosion draws its effects with a timer of 0,
  // and so removes them.
  EffectsList.clear();
}

void TGraphicManager::DrawScene() {
  if (FWarField) FWarField->Draw();
  if (EngineRenderer) EngineRenderer->SetBlendMode(qbmSrcAlpha);
  for (const auto& Sprite : FDrawObjects)
    Sprite->Draw();
  DrawEffects();
  if (EngineRenderer) EngineRenderer->SetBlendMode(qbmNone);
}

// From the last to the first, as an effect that is over leaves the list while it is walked.
void TGraphicManager::DrawEffects() {
  for (size_t I = EffectsList.size(); I-- > 0;)
    if (!EffectsList[I].Draw(FCurrentTimer)) EffectsList.erase(EffectsList.begin() + I);
}

void TGraphicManager::Replay(const TAction& Action, double dt) {
  TDrawObject* Sprite = SpriteOf(Action.FUnit.Get());
  switch (Action.ActionType) {
    case atAdd:
      ReplayAdd(Action);
      FLeftOver = dt;
      return;
    case atMove:
      return ReplayMove(Action, Sprite, dt);
    case atShoot:
      return ReplayShoot(Action, Sprite, dt);
    case atTakeDamage:
      return ReplayTakeDamage(Action, Sprite, dt);
    case atDie:
      ReplayDie(Sprite);
      FLeftOver = dt;
      return;
    case atExplosion:
      return ReplayExplosion(Action, dt);
  }
  FCurrentTimer = dt;
  EndRecord(0);
}

// Only an explosion has effects, which last as long as it does: the frame that ends it draws
// none, and the next record, which may begin within the same frame, shows none of them.
void TGraphicManager::EndRecord(double Duration) {
  ++FFrameCounter;
  FLeftOver = std::max(0.0, FCurrentTimer - Duration);
  FCurrentTimer = 0;
  EffectsList.clear();
}

TDrawObject* TGraphicManager::SpriteOf(const IInternalWarUnit* Unit) const {
  for (const auto& Sprite : FDrawObjects)
    if (Sprite->Unit() == Unit) return Sprite.get();
  return nullptr;
}

// The sprite takes its cell and health from the unit as it is now, not from the record.
void TGraphicManager::ReplayAdd(const TAction& Action) {
  if (auto Sprite = MakeSprite(Action.FUnit.Get())) FDrawObjects.push_back(std::move(Sprite));
  EndRecord(0);
}

void TGraphicManager::ReplayMove(const TAction& Action, TDrawObject* Sprite, double dt) {
  FCurrentTimer += dt;
  if (Sprite) Sprite->Move(Action.BeginPoint, Action.EndPoint, dt);
  if (FCurrentTimer < MoveTime) return;
  if (Sprite) Sprite->PreciseCoordinate(Action.EndPoint);
  EndRecord(MoveTime);
}

void TGraphicManager::ReplayShoot(const TAction& Action, TDrawObject* Sprite, double dt) {
  FCurrentTimer += dt;
  if (Sprite) Sprite->Shoot(Action.BeginPoint, Action.EndPoint, FCurrentTimer);
  if (FCurrentTimer < ShotTime) return;
  if (Sprite) Sprite->SetShotFrame(-1);
  EndRecord(ShotTime);
}

void TGraphicManager::ReplayTakeDamage(const TAction& Action, TDrawObject* Sprite, double dt) {
  FCurrentTimer += dt;
  if (Sprite) {
    Sprite->SetHealth(Action.Health);
    const auto Phase = static_cast<int64_t>(std::floor(FCurrentTimer / BlinkTime));
    Sprite->SetDrawDamaged(Phase % 2 == 0);
  }
  if (FCurrentTimer < HitTime) return;
  if (Sprite) Sprite->SetDrawDamaged(false);
  EndRecord(HitTime);
}

// The sprite found for the record's unit is the first one made for it, if any.
void TGraphicManager::ReplayDie(const TDrawObject* Sprite) {
  const auto Found = std::find_if(FDrawObjects.begin(), FDrawObjects.end(),
                                  [Sprite](const auto& Object) { return Object.get() == Sprite; });
  if (Found != FDrawObjects.end()) FDrawObjects.erase(Found);
  EndRecord(0);
}

// The effects are made on the record's first frame, column by column. The cells are counted by
// offset from the corner, in 64 bits: a blast may end on the largest coordinate, where a loop up
// to the corner would never stop.
void TGraphicManager::ReplayExplosion(const TAction& Action, double dt) {
  const TPoint Begin = Action.BeginPoint, End = Action.EndPoint;
  const int64_t Columns = int64_t(End.X) - Begin.X + 1, Rows = int64_t(End.Y) - Begin.Y + 1;
  if (FCurrentTimer == 0)
    for (int64_t DX = 0; DX < Columns; ++DX)
      for (int64_t DY = 0; DY < Rows; ++DY)
        EffectsList.emplace_back(BangTexture, ExplosionTime, int32_t(Begin.X + DX),
                                 int32_t(Begin.Y + DY));
  FCurrentTimer += dt;
  if (FCurrentTimer >= ExplosionTime) EndRecord(ExplosionTime);
}
