// The fuzzer's input read as a stream of choices. Once the bytes run out every choice is the
// lowest, so any input, even an empty one, plays a match to its end.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>

#include "plugin_api/uInterface.h"

class TFuzzInput {
 public:
  TFuzzInput(const uint8_t* Data, size_t Size) : FData(Data), FLeft(Size) {}

  bool Done() const { return FLeft == 0; }

  uint8_t Byte() {
    if (FLeft == 0) return 0;
    --FLeft;
    return *FData++;
  }

  // A number from Low to High, both included; the range spans at most 256 values.
  int32_t Pick(int32_t Low, int32_t High) { return Low + Byte() % (High - Low + 1); }

  // Any 32-bit number: for positions in a list and raw coordinates.
  int32_t Int() {
    uint32_t Value = 0;
    for (int I = 0; I < 4; ++I)
      Value = Value << 8 | Byte();
    return static_cast<int32_t>(Value);
  }

  // Mostly a cell on or next to the field; now and then one at the ends of the 32-bit range.
  TPoint Cell() {
    const uint8_t Choice = Byte();
    if (Choice >= 248) {
      constexpr int32_t Far[] = {INT_MIN, INT_MIN + 1, INT_MAX - 1, INT_MAX};
      return {Far[Choice & 3], Far[(Choice >> 1) & 3]};
    }
    return {Choice % 12 - 2, Choice / 12 % 12 - 2};
  }

 private:
  const uint8_t* FData;
  size_t FLeft;
};
