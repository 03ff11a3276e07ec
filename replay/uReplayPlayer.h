// A replay file played in the battle view: the live view's replayer over the file's log, with
// pause, speed, steps by record or turn, and seeks. A seek rebuilds the board from the start with
// nothing drawn, then play goes on from there, so the picture after a seek is the picture after
// playing there.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "display/uGraphicManager.h"
#include "replay/uReplayFile.h"
#include "replay/uReplayLog.h"

class TReplayPlayer {
 public:
  static constexpr double MinSpeed = 0.25;
  static constexpr double MaxSpeed = 16;

  // Replay must outlive the player. Play starts paused at the beginning.
  explicit TReplayPlayer(const TReplay& Replay);

  // One frame, between the renderer's begin and end of frame: the replay advances by dt seconds
  // times the speed unless paused, then the board is drawn.
  void Frame(double dt);

  // The replay grows as a match goes (Growing) or is whole. Growing, play that reaches the last
  // record waits there for the next; Extend takes the records that came.
  void SetGrowing(bool Growing) { FGrowing = Growing; }
  bool Growing() const { return FGrowing; }
  void Extend() { FLog.Extend(FReplay); }

  bool Playing() const { return FPlaying; }
  void SetPlaying(bool Playing);
  double Speed() const { return FSpeed; }
  // Held within MinSpeed and MaxSpeed.
  void SetSpeed(double Speed);
  // The next speed of the doubling steps 0.25, 0.5, 1 ... 16 above or below the current one.
  void Faster();
  void Slower();

  // Rebuilds the board as it stands before Record (0: nothing placed yet), paused.
  void SeekRecord(int32_t Record);
  // To the start of Round (0: the placement), paused.
  void SeekRound(int32_t Round);
  // To the board after Round (0: after the placement), paused; the round shown is Round until
  // the replay moves on.
  void SeekAfterRound(int32_t Round);
  // Plays the record under way to its end, then pauses.
  void StepRecord();
  // Plays to the start of the next turn, then pauses; a turn in which nothing happened is a step
  // of its own. Asked again before the step is done, the step ends at once and the next begins.
  void StepTurn();
  // Back to the start of the turn under way, or of the one before when at its start, paused.
  void BackTurn();

  // The record to be played next; the number of records once all are played.
  int32_t Position() const { return FReplayer->FrameCounter(); }
  bool AtEnd() const { return Position() >= int32_t(FReplay.Records.size()); }
  // The round and team of the turn shown; 0 and 0 during the placement. After SeekAfterRound,
  // that round and no team, until the replay moves on.
  int32_t Round() const;
  int32_t TeamToMove() const;
  // The notes of the players in the round shown, whose marks are drawn on the board.
  std::vector<const TReplayNote*> Notes() const { return FReplay.NotesOfRound(Round()); }
  // The last round of the file.
  int32_t Rounds() const { return FReplay.Turns.empty() ? 0 : FReplay.Turns.back().Round; }

  // "Round 3 of 12, team 2 (rusher) to move; tactician (team 1) against rusher (team 2)" ("After
  // round 3 of 12; ..." after SeekAfterRound), and at the end the result.
  std::string StatusLine() const;

  const TGraphicManager& Replayer() const { return *FReplayer; }
  const TReplay& Replay() const { return FReplay; }

 private:
  // To the start of the turn at Index of the file's turns, paused.
  void SeekTurn(int32_t Index);
  void PlayTo(int32_t Record);

  const TReplay& FReplay;
  TReplayLog FLog;
  std::unique_ptr<TGraphicManager> FReplayer;
  bool FPlaying = false;
  bool FGrowing = false;
  double FSpeed = 1;
  std::optional<int32_t> FStopAt;
  // The turn shown, by its index in the file's turns (-1: the placement). Turns in which nothing
  // happened begin at the same record as the next, so the record alone cannot tell them apart.
  int32_t FTurn = -1;
  std::optional<int32_t> FStopTurn;  // the turn a step under way ends at
  // The round that SeekAfterRound went to, and the record it left the replay at.
  struct TAfterRound {
    int32_t Round;
    int32_t Position;
  };
  std::optional<TAfterRound> FAfterRound;
  bool ShowsAfterRound() const { return FAfterRound && FAfterRound->Position == Position(); }
};

// A player's name for people: its file name without the extension, or "team N" without one.
std::string PlayerName(const TReplay& Replay, int32_t Team);
// The result in words, e.g. "tactician (team 1) wins after 12 rounds"; empty without a result.
std::string ResultText(const TReplay& Replay);
