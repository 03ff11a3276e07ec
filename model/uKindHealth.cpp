/*
 * Looks up a kind's full health in the unit classes' own constants, so no number is repeated here.
 */
#include "model/uKindHealth.h"

#include "model/uArtillery.h"
#include "model/uSoldier.h"
#include "model/uTank.h"

int32_t KindFullHealth(TWarUnitType Kind) {
  switch (Kind) {
    case utSoldier:
      return TSoldier::KindHealth;
    case utTank:
      return TTank::KindHealth;
    case utArtillery:
      return TArtillery::KindHealth;
    default:
      return 0;
  }
}
