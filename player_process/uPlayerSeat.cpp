/*
 * Puts a fault into one sentence for the reports, with EntryName supplying the entry's word.
 */
#include "player_process/uPlayerSeat.h"

const char* EntryName(TEntry Entry) {
  switch (Entry) {
    case TEntry::Load:
      return "load";
    case TEntry::Initialize:
      return "Initialize";
    case TEntry::PlaceUnits:
      return "PlaceUnits";
    case TEntry::Proceed2:
      return "Proceed2";
    case TEntry::Finalize:
      return "Finalize";
  }
  return "unknown";
}

std::string DescribeFault(const TFault& Fault) {
  std::string Text = Fault.Player + " (team " + std::to_string(Fault.Team) + ") failed in " +
                     EntryName(Fault.Entry);
  // Round 0 drops the phrase, giving "x.dll (team 1) failed in load: " and then the reason.
  if (Fault.Round > 0) Text += " in round " + std::to_string(Fault.Round);
  return Text + ": " + Fault.Reason;
}
