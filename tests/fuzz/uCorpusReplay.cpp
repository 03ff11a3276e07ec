// Plays every input of a corpus folder once through the fuzz target, for the builds that have no
// libFuzzer: the committed seed corpus becomes a test of the rules in every build.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size);

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s CORPUS_FOLDER\n", argv[0]);
    return 2;
  }
  LLVMFuzzerInitialize(&argc, &argv);
  int Played = 0;
  for (const auto& Entry : std::filesystem::directory_iterator(argv[1])) {
    std::ifstream File(Entry.path(), std::ios::binary);
    const std::vector<uint8_t> Bytes{std::istreambuf_iterator<char>(File), {}};
    LLVMFuzzerTestOneInput(Bytes.data(), Bytes.size());
    ++Played;
  }
  std::printf("%d inputs played\n", Played);
  return Played > 0 ? 0 : 1;
}
