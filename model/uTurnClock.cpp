/*
 * Handles the roster places past 63 and counts the living. The header's inline set operations
 * combine the first word themselves and call in here only when further words exist. Enlisting a
 * living unit and a later death or return all go through LivingChanged, which keeps the number of
 * teams alive in step.
 */
#include "model/uTurnClock.h"

#include <cstddef>

namespace {

constexpr int32_t WordBits = 64;

}  // namespace

bool TRosterSet::Has(int32_t Index) const {
  if (Index < 0) return false;
  const uint64_t Bit = uint64_t(1) << (Index % WordBits);
  if (Index < WordBits) return (FFirst & Bit) != 0;
  // Place 70 is bit 6 of FMore[0], because the first 64 places are in FFirst.
  const size_t Word = size_t(Index / WordBits) - 1;
  return Word < FMore.size() && (FMore[Word] & Bit) != 0;
}

void TRosterSet::Set(int32_t Index, bool In) {
  if (Index < 0) return;
  const uint64_t Bit = uint64_t(1) << (Index % WordBits);
  uint64_t* Word = &FFirst;
  if (Index >= WordBits) {
    const size_t More = size_t(Index / WordBits) - 1;
    if (More >= FMore.size()) {
      // A place beyond the stored words already reads as out, so removing it needs no growth.
      if (!In) return;
      FMore.resize(More + 1, 0);
    }
    Word = &FMore[More];
  }
  *Word = In ? *Word | Bit : *Word & ~Bit;
}

void TRosterSet::KeepOnlyMore(const TRosterSet& Other) {
  // Words that Other lacks hold none of its units, and cutting them first keeps the loop inside
  // both vectors.
  if (FMore.size() > Other.FMore.size()) FMore.resize(Other.FMore.size());
  for (size_t Word = 0; Word < FMore.size(); ++Word)
    FMore[Word] &= Other.FMore[Word];
}

void TRosterSet::AddMore(const TRosterSet& Other) {
  if (FMore.size() < Other.FMore.size()) FMore.resize(Other.FMore.size(), 0);
  for (size_t Word = 0; Word < Other.FMore.size(); ++Word)
    FMore[Word] |= Other.FMore[Word];
}

void TTurnClock::Enlist(TTeamClock& Clock, int32_t Index, bool Living) {
  Clock.Members.Set(Index, true);
  if (Living) LivingChanged(Clock, +1);
  WorldChanged();
}

void TTurnClock::LivingChanged(TTeamClock& Clock, int32_t Change) {
  const bool WasAlive = Clock.Living > 0;
  Clock.Living += Change;
  // Only crossing zero counts: going from 1 living to 0 adds -1, from 2 to 1 adds nothing.
  FTeamsAlive += int32_t(Clock.Living > 0) - int32_t(WasAlive);
  WorldChanged();
}
