// The embedded database: an SQLite file in WAL mode, so that readers never wait for the writer
// and a program killed at any moment keeps every committed transaction and none by halves.
#pragma once

#include <filesystem>
#include <memory>

#include "database/uDatabase.h"

// Raises EDatabase when the file cannot be opened or is no database; the file is left as it
// was then. Without Create a missing file is refused.
std::unique_ptr<TDatabase> OpenSqlite(const std::filesystem::path& File, bool Create);
