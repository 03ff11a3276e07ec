// The library of an order, opened by the warm process for a player's process that entered its
// view of the files ahead: such a view can show it only by a copy of its bytes
// (sandbox/uFileView.h ShowCopies), made from a descriptor that the process is given.
#pragma once

#include "player_process/uWarmMessages.h"

// Resolves Order's folder and, from it, Order's library as a player's process without a view
// entered ahead would (links and ".." as outside the view), rewrites both in Order so resolved,
// and opens the library for reading. The descriptor; -1 where the copy could not show what that
// process would be shown (the library cannot be resolved or opened, is no file, is too large, or
// lies where the view has a mount of its own): the order is then played without the view entered
// ahead, and fails as it always did where it fails.
int OpenLibraryForView(TSeatOrder& Order);
