/*
 * Takes the first field of /proc/loadavg, or "unknown" when reading fails.
 */
#include "bench/support/uLoadAverage.h"

#include <fstream>

std::string LoadAverage() {
  std::ifstream In("/proc/loadavg");
  std::string OneMinute;
  return In >> OneMinute ? OneMinute : "unknown";
}
