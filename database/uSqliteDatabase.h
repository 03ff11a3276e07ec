// The embedded database: an SQLite file in WAL mode, so that readers never wait for the writer
// and a program killed at any moment keeps every committed transaction and none by halves.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>

#include "database/uDatabase.h"

// How a file is opened: to write, created when it is missing or only when it exists; or to read
// only, which never writes to it nor switches it to WAL.
enum class TSqliteAccess { Create, Existing, ReadOnly };

// Looks at a file just opened, before anything is written to it, and raises EDatabase to refuse
// it: a database that holds something else is left as it was, not even switched to WAL.
using TSqliteCheck = std::function<void(TDatabase&)>;

// Raises EDatabase when the file cannot be opened, is no database or is refused by Check; the
// file is left as it was then. Only Create makes a missing file; the others refuse it. A
// statement that finds the database locked by another writer waits up to 30 seconds for it.
std::unique_ptr<TDatabase> OpenSqlite(const std::filesystem::path& File, TSqliteAccess Access,
                                      const TSqliteCheck& Check = {});
