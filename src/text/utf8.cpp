/*
 * Checks and decodes UTF-8 one sequence at a time; DecodeUtf8Sequence checks nothing itself and
 * relies on a nonzero length from Utf8SequenceLength.
 */
#include "text/utf8.h"

#include <cstdint>

namespace skinslice {

size_t Utf8SequenceLength(std::string_view text, size_t at) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  // Read before any bounds check, so at must be below text.size().
  const uint8_t lead = byte(at);
  if (lead < 0x80) return 1;
  size_t length = 0;
  uint8_t low = 0x80;
  uint8_t high = 0xBF;  // the range of the second byte; later ones are always 80..BF
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // U+0800 is E0 A0 80; a smaller second byte would be overlong.
    if (lead == 0xE0) low = 0xA0;
    // ED A0 would start the surrogates at U+D800.
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  if (byte(at + 1) < low || byte(at + 1) > high) return 0;
  for (size_t i = 2; i < length; ++i) {
    if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
  }
  return length;
}

char32_t DecodeUtf8Sequence(std::string_view text, size_t at, size_t length) {
  static constexpr uint8_t kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  char32_t value = static_cast<uint8_t>(text[at]) & kLeadBits[length];
  // E2 82 AC gives 0x02, then 0x82, then 0x20AC.
  for (size_t i = 1; i < length; ++i) value = (value << 6) | (static_cast<uint8_t>(text[at + i]) & 0x3F);
  return value;
}

}  // namespace skinslice
