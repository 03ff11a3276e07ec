// Descriptors the host opens for a player's process.
#pragma once

// Moves Descriptor above the ones a player's process takes for its standard streams and its
// channel, closed on exec; a negative Descriptor passes through.
int RaisedDescriptor(int Descriptor);
