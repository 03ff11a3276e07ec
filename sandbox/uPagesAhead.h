// After a fork, the first write to each page that the process shares with its parent copies the
// page: a fault of some microseconds on a virtual machine, a few hundred of them on the way from a
// player's order to its loaded library. A process made ahead of its work copies them ahead.
#pragma once

// Gives the process its own copy of each of its private writable pages now (except in mappings
// larger than a program's own, such as a sanitizer's reserved memory); false where the kernel
// cannot (before Linux 5.14), and nothing else changes.
bool CopyPagesAhead();
