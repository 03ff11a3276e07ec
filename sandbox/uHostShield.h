// What a host does to itself before it starts any player's process.
#pragma once

// Makes the host's process not dumpable: no process of its user can then read or write its
// memory, its descriptors or its environment through /proc, nor attach to it. Harmless to call
// again. A host that plays its players in its own process (for a debugger) does not call it.
void ShieldHost();
