// The names of the kinds of record in the action log: the enumerators' own names ("atMove"), as
// replay files, the test kit and the traces write them, read back to the same values.
#pragma once

#include <optional>
#include <string_view>

#include "model/uInterfaces.h"

// "atAdd" to "atExplosion"; "unknown" for a value that names no kind of record.
const char* ActionName(TActionType ActionType);

// The kind of record named, or nothing for a name that is none of them.
std::optional<TActionType> ActionByName(std::string_view Name);
