/*
 * Parses the built-in map text once, on first use, and shares the result.
 */
#include "maps/uStandardMap.h"

#include "maps/uStandardMapText.h"

const TMap& BuiltInStandardMap() {
  static const TMap Map = ParseMap(StandardMapText, "standard.map", "standard");
  return Map;
}

void LayStandardMap(TWarField& WarField) {
  LayMap(WarField, BuiltInStandardMap());
}
