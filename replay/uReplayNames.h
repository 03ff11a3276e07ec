// The names that replay files give the kinds of records and of units: the enumerators' own names,
// "atMove" or "utTank", read back to the same values.
#pragma once

#include <optional>
#include <string>

#include "model/uInterfaces.h"

// "atAdd" to "atExplosion"; "unknown" for a value that names no kind.
const char* ActionName(TActionType ActionType);
// "utError" to "utArtillery"; "unknown" for a value that names no kind.
const char* KindName(TWarUnitType UnitType);

// The values named, or nothing for a name that is none of them.
std::optional<TActionType> ActionByName(const std::string& Name);
std::optional<TWarUnitType> KindByName(const std::string& Name);
