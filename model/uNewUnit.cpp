/*
 * Constructs the unit class that matches a kind and returns it in a counted reference.
 */
#include "model/uNewUnit.h"

#include "model/uArtillery.h"
#include "model/uSoldier.h"
#include "model/uTank.h"

TRef<IInternalWarUnit> NewUnit(TWarUnitType Kind, TPoint Coordinate, int32_t Team) {
  using R = TRef<IInternalWarUnit>;
  // A new kind needs its own case, or it comes back null.
  switch (Kind) {
    case utSoldier:
      return R::Retain(new TSoldier(Coordinate.X, Coordinate.Y, Team));
    case utTank:
      return R::Retain(new TTank(Coordinate.X, Coordinate.Y, Team));
    case utArtillery:
      return R::Retain(new TArtillery(Coordinate.X, Coordinate.Y, Team));
    default:
      return nullptr;
  }
}
