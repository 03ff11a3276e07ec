// Checks, after every step of a match, everything that must hold between the rules engine's
// state, its log and a plain re-computation of the rules.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "rules/uUnitManager.h"
#include "tests/rules/random_match.h"

class TMatchChecker {
 public:
  explicit TMatchChecker(TUnitManager& Manager);

  // Reports every broken rule as a test failure.
  void CheckAfter(TStep Step);

 private:
  struct TLife {
    bool Added = false;
    bool Died = false;
  };

  std::vector<IInternalWarUnit*> CheckNewRecords(TStep Step);
  void CheckRecord(int32_t Index, const TAction& Record, std::vector<IInternalWarUnit*>& Died);
  void FollowTheLights(TStep Step, const std::vector<IInternalWarUnit*>& Died);
  void LightWhatIsSeen(const std::set<IInternalWarUnit*>& StillAlive);
  void CheckMasks();
  void CheckReadiness(TStep Step);
  void CheckCells();
  void CheckLists();

  TUnitManager& FManager;
  const TEnemyUnitList& FEnemies;
  int32_t FRecordsChecked = 0;
  std::map<IInternalWarUnit*, TLife> FLives;
  // Every unit whose lit flag should be set: lit by a look since its team last lost the turn.
  std::set<IInternalWarUnit*> FLit;
  // What each unit answered after the previous step: its state, and its move points as the team
  // then having the turn read them.
  std::map<IInternalWarUnit*, std::pair<TUnitState, int32_t>> FReadiness;
};
