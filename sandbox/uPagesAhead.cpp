/*
 * Walks the process's own memory map and has the kernel populate its smaller private writable
 * mappings for writing, so that later writes there find their pages in place.
 */
#include "sandbox/uPagesAhead.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace {

// A program's heap, data and stack are far smaller; a mapping larger is memory reserved, not used.
constexpr uintptr_t LargestCopied = uintptr_t(64) << 20;

std::vector<std::pair<uintptr_t, uintptr_t>> PrivateWritable() {
  std::vector<std::pair<uintptr_t, uintptr_t>> Found;
  std::ifstream Maps("/proc/self/maps");
  std::string Line;
  while (std::getline(Maps, Line)) {
    unsigned long long Start = 0, End = 0;
    char Rights[5] = {};
    // In rights such as rw-p, index 1 is write and index 3 is private rather than shared.
    if (std::sscanf(Line.c_str(), "%llx-%llx %4s", &Start, &End, Rights) == 3 && Rights[1] == 'w' &&
        Rights[3] == 'p' && End - Start <= LargestCopied)
      Found.emplace_back(uintptr_t(Start), uintptr_t(End));
  }
  return Found;
}

}  // namespace

bool CopyPagesAhead() {
  bool Copied = true;
  // madvise stands left of &&, so one failure does not skip the later mappings.
  for (const auto& [Start, End] : PrivateWritable())
    Copied =
        madvise(reinterpret_cast<void*>(Start), End - Start, MADV_POPULATE_WRITE) == 0 && Copied;
  return Copied;
}
