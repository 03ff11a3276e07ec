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

// The time of a frame carries on from a record that ends within it into the next, so that every
// record is shown for its whole time and no longer, whatever the frame rate.
void TReplayPlayer::Frame(double dt) {
  for (double Left = dt * FSpeed; FPlaying && Left > 0;) {
    Left = FReplayer->Advance(Left);
    // The records played belong to the last turn that begins at or before the next one.
    FTurn = std::max(FTurn, FReplay.TurnOf(Position()));
    if (FStopAt && Position() >= *FStopAt) {
      if (FStopTurn) FTurn = *FStopTurn;
      SetPlaying(false);
    }
    if (AtEnd()) FPlaying = false;
  }
  FReplayer->DrawScene();
  DrawMarks(Notes(), int32_t(FReplay.Rows.front().size()), int32_t(FReplay.Rows.size()));
}

void TReplayPlayer::SetPlaying(bool Playing) {
  FPlaying = Playing && !AtEnd();
  FStopAt.reset();
  FStopTurn.reset();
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
  Record = std::clamp(Record, 0, int32_t(FReplay.Records.size()));
  FReplayer->FastForward(Record);
  SetPlaying(false);
  FTurn = Record == 0 ? -1 : FReplay.TurnOf(Record);
}

void TReplayPlayer::SeekTurn(int32_t Index) {
  if (Index < 0) return SeekRecord(0);
  SeekRecord(FReplay.Turns[size_t(Index)].FirstRecord);
  FTurn = Index;
}

void TReplayPlayer::SeekRound(int32_t Round) {
  if (Round <= 0) return SeekRecord(0);
  for (size_t Index = 0; Index < FReplay.Turns.size(); ++Index)
    if (FReplay.Turns[Index].Round >= Round) return SeekTurn(int32_t(Index));
  SeekRecord(int32_t(FReplay.Records.size()));
}

void TReplayPlayer::SeekAfterRound(int32_t Round) {
  Round = std::clamp(Round, 0, Rounds());
  SeekRecord(FReplay.EndOfRound(Round));
  FAfterRound = TAfterRound{Round, Position()};
  // The board after a round is the one the next round's first turn begins with: a turn step
  // plays that turn, and a turn back goes to the round's last.
  const auto Next = std::find_if(FReplay.Turns.begin(), FReplay.Turns.end(),
                                 [Round](const TReplayTurn& Turn) { return Turn.Round > Round; });
  FTurn = int32_t(Next - FReplay.Turns.begin()) - (Next == FReplay.Turns.end() ? 1 : 0);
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
  if (FStopTurn) SeekTurn(*FStopTurn);
  const int32_t Next = FTurn + 1;
  if (Next >= int32_t(FReplay.Turns.size())) return PlayTo(int32_t(FReplay.Records.size()));
  const int32_t Start = FReplay.Turns[size_t(Next)].FirstRecord;
  if (Start <= Position() && Replayer().CurrentTimer() == 0) return SeekTurn(Next);
  PlayTo(Start);
  FStopTurn = Next;
}

void TReplayPlayer::BackTurn() {
  // Under way in the turn shown, its start is behind; at its start, the turn before is.
  const bool Begun = FTurn >= 0 && (Position() > FReplay.Turns[size_t(FTurn)].FirstRecord ||
                                    Replayer().CurrentTimer() > 0);
  SeekTurn(Begun ? FTurn : FTurn - 1);
}

int32_t TReplayPlayer::Round() const {
  if (ShowsAfterRound()) return FAfterRound->Round;
  return FTurn < 0 ? 0 : FReplay.Turns[size_t(FTurn)].Round;
}

int32_t TReplayPlayer::TeamToMove() const {
  if (ShowsAfterRound()) return 0;
  return FTurn < 0 ? 0 : FReplay.Turns[size_t(FTurn)].Team;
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
