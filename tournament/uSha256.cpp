#include "tournament/uSha256.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>

namespace {

constexpr std::array<uint32_t, 64> RoundConstants = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

uint32_t Rotr(uint32_t Value, int Bits) {
  return (Value >> Bits) | (Value << (32 - Bits));
}

void Compress(std::array<uint32_t, 8>& State, const unsigned char* Block) {
  std::array<uint32_t, 64> W;
  for (int I = 0; I < 16; ++I)
    W[I] = uint32_t(Block[4 * I]) << 24 | uint32_t(Block[4 * I + 1]) << 16 |
           uint32_t(Block[4 * I + 2]) << 8 | uint32_t(Block[4 * I + 3]);
  for (int I = 16; I < 64; ++I) {
    const uint32_t S0 = Rotr(W[I - 15], 7) ^ Rotr(W[I - 15], 18) ^ (W[I - 15] >> 3);
    const uint32_t S1 = Rotr(W[I - 2], 17) ^ Rotr(W[I - 2], 19) ^ (W[I - 2] >> 10);
    W[I] = W[I - 16] + S0 + W[I - 7] + S1;
  }
  auto [A, B, C, D, E, F, G, H] = State;
  for (int I = 0; I < 64; ++I) {
    const uint32_t T1 = H + (Rotr(E, 6) ^ Rotr(E, 11) ^ Rotr(E, 25)) + ((E & F) ^ (~E & G)) +
                        RoundConstants[I] + W[I];
    const uint32_t T2 = (Rotr(A, 2) ^ Rotr(A, 13) ^ Rotr(A, 22)) + ((A & B) ^ (A & C) ^ (B & C));
    H = G;
    G = F;
    F = E;
    E = D + T1;
    D = C;
    C = B;
    B = A;
    A = T1 + T2;
  }
  const std::array<uint32_t, 8> Added = {A, B, C, D, E, F, G, H};
  for (int I = 0; I < 8; ++I)
    State[I] += Added[I];
}

// The digest built up a piece at a time, so that a file is read in chunks.
class TSha256 {
 public:
  void Add(std::string_view Bytes) {
    FLength += Bytes.size();
    if (!FPending.empty()) {
      const size_t Taken = std::min(Bytes.size(), 64 - FPending.size());
      FPending.append(Bytes.substr(0, Taken));
      Bytes.remove_prefix(Taken);
      if (FPending.size() < 64) return;
      Compress(FState, reinterpret_cast<const unsigned char*>(FPending.data()));
      FPending.clear();
    }
    for (; Bytes.size() >= 64; Bytes.remove_prefix(64))
      Compress(FState, reinterpret_cast<const unsigned char*>(Bytes.data()));
    FPending.assign(Bytes);
  }

  std::string Hex() {
    const uint64_t BitLength = FLength * 8;
    std::string Tail = FPending;
    Tail.push_back(char(0x80));
    while (Tail.size() % 64 != 56)
      Tail.push_back('\0');
    for (int Shift = 56; Shift >= 0; Shift -= 8)
      Tail.push_back(char((BitLength >> Shift) & 0xff));
    for (size_t Offset = 0; Offset < Tail.size(); Offset += 64)
      Compress(FState, reinterpret_cast<const unsigned char*>(Tail.data() + Offset));
    static constexpr char Digits[] = "0123456789abcdef";
    std::string Text;
    for (const uint32_t Word : FState)
      for (int Shift = 28; Shift >= 0; Shift -= 4)
        Text.push_back(Digits[(Word >> Shift) & 0xf]);
    return Text;
  }

 private:
  std::array<uint32_t, 8> FState = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                    0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  uint64_t FLength = 0;
  std::string FPending;
};

}  // namespace

std::string Sha256Hex(std::string_view Bytes) {
  TSha256 Digest;
  Digest.Add(Bytes);
  return Digest.Hex();
}

std::optional<std::string> FileSha256Hex(const std::filesystem::path& File) {
  std::ifstream Stream(File, std::ios::binary);
  if (!Stream) return std::nullopt;
  TSha256 Digest;
  std::string Chunk(1 << 16, '\0');
  while (Stream.read(Chunk.data(), std::streamsize(Chunk.size())) || Stream.gcount() > 0)
    Digest.Add(std::string_view(Chunk.data(), size_t(Stream.gcount())));
  if (Stream.bad()) return std::nullopt;
  return Digest.Hex();
}
