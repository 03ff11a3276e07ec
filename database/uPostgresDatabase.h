// PostgreSQL through libpq, for a server whose matches are played on many machines.
#pragma once

#include <memory>
#include <string>

#include "database/uDatabase.h"

// Address is a libpq connection string or URI. The password never comes from the command line:
// libpq reads it from PGPASSWORD, the service file or ~/.pgpass. Raises EDatabase naming the
// server (without any password) and libpq's reason.
std::unique_ptr<TDatabase> OpenPostgres(const std::string& Address);
