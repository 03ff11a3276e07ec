// A test player that only writes notes, the same ones as noter.py: a line in each entry point,
// on standard output or error as it comes, a mark each turn, a line too long, bytes that are no
// UTF-8, markup, a line left without its line feed, and from round 5 to 200 more than a match keeps.
#include <cstdio>
#include <iostream>
#include <string>

#include "plugin_api/uInterface.h"

namespace {

int32_t GRound = 0;

}  // namespace

extern "C" int32_t GetReleaseVersion() {
  return ReleaseVersion;
}

extern "C" void Initialize() {
  std::printf("hello from Initialize\n");
}

extern "C" void PlaceUnits(int32_t, const IWarUnitList*, IWarField*) {
  std::fprintf(stderr, "placing\n");
}

extern "C" bool Proceed2(const IWarUnitList*, const IEnemyUnitList*, IWarField*) {
  ++GRound;
  std::printf("round %d\n", GRound);
  std::cerr << "mark 3 4 r" << GRound << '\n';
  if (GRound == 1) std::cout << "</script><b>not bold</b>\n";
  if (GRound == 2) std::cout << std::string(600, 'y') << '\n';
  if (GRound == 3) std::cerr << "bad \xff byte\n";
  if (GRound == 4) std::cout << "partial";
  if (GRound >= 5 && GRound <= 200) std::cout << std::string(400, 'z') << '\n';
  return true;
}

extern "C" void Finalize() {
  std::printf("bye\n");
}
