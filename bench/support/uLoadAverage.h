// The machine's load, printed beside every benchmark's figures: the figures of a busy machine
// say less, and the README gives each with the load it was taken at.
#pragma once

#include <string>

// The load average over the last minute as the kernel gives it ("1.25"); "unknown" where it
// cannot be read.
std::string LoadAverage();
