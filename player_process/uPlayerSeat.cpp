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
