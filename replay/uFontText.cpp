#include "replay/uFontText.h"

std::u16string FontText(std::string_view Utf8) {
  std::u16string Shown;
  for (const char C : Utf8) {
    const auto Byte = static_cast<unsigned char>(C);
    // The bytes that continue a UTF-8 sequence belong to the '?' of its first byte.
    if ((Byte & 0xC0) == 0x80) continue;
    Shown += Byte >= 0x20 && Byte < 0x7F ? char16_t(Byte) : u'?';
  }
  return Shown;
}
