#include "replay/uReplayPlayer.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "base/uJsonText.h"
#include "base/uVisibleText.h"
#include "replay/uReplayMarks.h"

TReplayPlayer::TReplayPlayer(const TReplay& Replay) : FReplay(Replay), FLog(Replay) {
  SeekRecord(0);
}

void TReplayPlayer::Frame(double dt) {
  if (FPlaying) {
    FReplayer->Advance(dt * FSpeed);
    if (FStopAt && Position() >= *FStopAt) SetPlaying(false);
    if (AtEnd()) FPlaying = false;
  }
  FReplayer->DrawScene();
  DrawMarks(Notes(), int32_t(FReplay.Rows.front().size()), int32_t(FReplay.Rows.size()));
}

void TReplayPlayer::SetPlaying(bool Playing) {
  FPlaying = Playing && !AtEnd();
  FStopAt.reset();
}

void TReplayPlayer::SetSpeed(double Speed) {
  FSpeed = std::clamp(Speed, MinSpeed, MaxSpeed);
}

void TReplayPlayer::Faster() {
  SetSpeed(std::exp2(std::floor(std::log2(FSpeed)) + 1));
}

void TReplayPlayer::Slower() {
  SetSpeed(std::exp2(std::ceil(std::log2(FSpeed)) - 1));
}

void TReplayPlayer::SeekRecord(int32_t Record) {
  FAfterRound.reset();
  FReplayer = std::make_unique<TGraphicManager>(FLog.WarField(), &FLog.ActionsList());
  FReplayer->FastForward(std::clamp(Record, 0, int32_t(FReplay.Records.size())));
  SetPlaying(false);
}

void TReplayPlayer::SeekRound(int32_t Round) {
  if (Round <= 0) return SeekRecord(0);
  for (const TReplayTurn& Turn : FReplay.Turns)
    if (Turn.Round >= Round) return SeekRecord(Turn.FirstRecord);
  SeekRecord(int32_t(FReplay.Records.size()));
}

void TReplayPlayer::SeekAfterRound(int32_t Round) {
  Round = std::clamp(Round, 0, Rounds());
  SeekRecord(FReplay.EndOfRound(Round));
  FAfterRound = TAfterRound{Round, Position()};
}

void TReplayPlayer::PlayTo(int32_t Record) {
  if (Record <= Position()) return;
  SetPlaying(true);
  FStopAt = Record;
}

void TReplayPlayer::StepRecord() {
  PlayTo(Position() + 1);
}

void TReplayPlayer::StepTurn() {
  PlayTo(TurnStartAfter(Position()));
}

void TReplayPlayer::BackTurn() {
  // Under way in a record, the turn's start is behind; at a record's start, it may be this one.
  const bool Between = Replayer().CurrentTimer() > 0;
  SeekRecord(TurnStartBefore(Between ? Position() + 1 : Position()));
}

int32_t TReplayPlayer::TurnStartAfter(int32_t Record) const {
  for (const TReplayTurn& Turn : FReplay.Turns)
    if (Turn.FirstRecord > Record) return Turn.FirstRecord;
  return int32_t(FReplay.Records.size());
}

int32_t TReplayPlayer::TurnStartBefore(int32_t Record) const {
  int32_t Start = 0;
  for (const TReplayTurn& Turn : FReplay.Turns)
    if (Turn.FirstRecord < Record) Start = Turn.FirstRecord;
  return Start;
}

int32_t TReplayPlayer::Round() const {
  if (ShowsAfterRound()) return FAfterRound->Round;
  const int32_t Turn = FReplay.TurnOf(Position());
  return Turn < 0 ? 0 : FReplay.Turns[size_t(Turn)].Round;
}

int32_t TReplayPlayer::TeamToMove() const {
  if (ShowsAfterRound()) return 0;
  const int32_t Turn = FReplay.TurnOf(Position());
  return Turn < 0 ? 0 : FReplay.Turns[size_t(Turn)].Team;
}

std::string TReplayPlayer::StatusLine() const {
  const auto Side = [&](int32_t Team) {
    return PlayerName(FReplay, Team) + " (team " + std::to_string(Team) + ")";
  };
  const std::string Of = std::to_string(Round()) + " of " + std::to_string(Rounds());
  std::string Line = ShowsAfterRound()
                         ? (Round() == 0 ? "After the placement" : "After round " + Of)
                     : Round() == 0 ? std::string("Placement")
                                    : "Round " + Of + ", " + Side(TeamToMove()) + " to move";
  Line += "; " + Side(1) + " against " + Side(2);
  if (AtEnd()) {
    const std::string Result = ResultText(FReplay);
    Line += Result.empty() ? "; the file ends here" : "; " + Result;
  }
  return Line;
}

std::string PlayerName(const TReplay& Replay, int32_t Team) {
  const size_t Row = size_t(Team - 1);
  if (Team < 1 || Row >= Replay.Players.size()) return "team " + std::to_string(Team);
  return VisibleText(std::filesystem::path(Replay.Players[Row]).stem().string());
}

namespace {

// The result line comes from a file: a field of another type counts as missing.
int64_t IntegerField(const nlohmann::json& Result, const char* Name) {
  const auto Found = Result.find(Name);
  return Found != Result.end() ? JsonInteger(*Found, INT64_MIN, INT64_MAX).value_or(0) : 0;
}

}  // namespace

std::string ResultText(const TReplay& Replay) {
  if (!Replay.Result || !Replay.Result->is_object()) return "";
  const nlohmann::json& Result = *Replay.Result;
  const auto Found = Result.find("outcome");
  const std::string Outcome =
      Found != Result.end() && Found->is_string() ? Found->get<std::string>() : "";
  const int64_t Rounds = IntegerField(Result, "rounds");
  const auto Winner = int32_t(IntegerField(Result, "winner"));
  const std::string After = " after " + std::to_string(Rounds) + " rounds";
  if (Outcome == "placement_failed") return "placement failed, no round was played";
  if (Winner == 1 || Winner == 2)
    return PlayerName(Replay, Winner) + " (team " + std::to_string(Winner) + ") wins" + After;
  if (Outcome == "round_limit") return "no winner at the round limit" + After;
  return "no side is left" + After;
}
