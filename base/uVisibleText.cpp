/*
 * Text is walked one UTF-8 sequence at a time: Decode checks and measures it, Hidden picks the
 * code points shown as codes, and the others are copied unchanged.
 */
#include "base/uVisibleText.h"

#include <cstdint>
#include <cstdio>

namespace {

// The code point of the UTF-8 sequence at Text[At], and its length; a length of 0 for a byte
// that starts no well-formed sequence.
std::pair<uint32_t, size_t> Decode(std::string_view Text, size_t At) {
  const auto Byte = [&](size_t I) { return uint8_t(Text[I]); };
  const uint8_t First = Byte(At);
  if (First < 0x80) return {First, 1};
  // Bytes 0x80 to 0xC1 get length 0: continuation bytes, and leads that could only begin overlong
  // forms.
  const size_t Length = First >= 0xF0 ? 4 : First >= 0xE0 ? 3 : First >= 0xC2 ? 2 : 0;
  if (Length == 0 || First > 0xF4 || At + Length > Text.size()) return {0, 0};
  // Keeps the lead byte's payload: for 0xE2, length 3, the mask is 0x0F and leaves 2.
  uint32_t Code = First & (0x7F >> Length);
  for (size_t I = 1; I < Length; ++I) {
    if ((Byte(At + I) & 0xC0) != 0x80) return {0, 0};
    Code = Code << 6 | (Byte(At + I) & 0x3F);
  }
  // Indexed by length: E0 80 80 decodes to 0, below 0x800, and is refused as overlong.
  const uint32_t Least[] = {0, 0, 0x80, 0x800, 0x10000};
  if (Code < Least[Length] || Code > 0x10FFFF || (Code >= 0xD800 && Code <= 0xDFFF)) return {0, 0};
  return {Code, Length};
}

bool Hidden(uint32_t Code) {
  return Code < 0x20 || (Code >= 0x7F && Code <= 0x9F) || Code == 0x061C || Code == 0x200E ||
         Code == 0x200F || (Code >= 0x202A && Code <= 0x202E) || (Code >= 0x2066 && Code <= 0x2069);
}

}  // namespace

std::string VisibleText(std::string_view Text) {
  std::string Shown;
  char Code[16];
  for (size_t At = 0; At < Text.size();) {
    const auto [Point, Length] = Decode(Text, At);
    if (Length == 0) {
      std::snprintf(Code, sizeof Code, "\\x%02x", unsigned(uint8_t(Text[At])));
      Shown += Code;
      // Only one byte is skipped, so a good sequence after a broken one is still found.
      ++At;
      continue;
    }
    if (Hidden(Point)) {
      std::snprintf(Code, sizeof Code, "\\u%04x", unsigned(Point));
      Shown += Code;
    } else {
      Shown.append(Text.substr(At, Length));
    }
    At += Length;
  }
  return Shown;
}

bool HoldsControlByte(std::string_view Text) {
  for (const char C : Text)
    if (uint8_t(C) < 0x20 || uint8_t(C) == 0x7F) return true;
  return false;
}
