#include "batch/text_decoding.h"

#include <array>
#include <optional>
#include <utility>

namespace skinslice::batch {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Windows-1252's 0x80-0x9F; its five unassigned bytes as U+FFFD.
constexpr std::array<char32_t, 32> kWindows1252High = {
    0x20AC, kReplacement, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030,       0x0160, 0x2039, 0x0152, kReplacement, 0x017D, kReplacement,
    kReplacement, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122,       0x0161, 0x203A, 0x0153, kReplacement, 0x017E, 0x0178};

// The well-formed UTF-8 sequence at bytes[at]: its length and code point; length 0 when there
// is none, and then incomplete_at_end tells whether the bytes end inside what could still become
// one.
struct Sequence {
  size_t length = 0;
  char32_t code_point = 0;
  bool incomplete_at_end = false;
};

Sequence SequenceAt(std::span<const uint8_t> bytes, size_t at) {
  const uint8_t lead = bytes[at];
  if (lead < 0x80) return {1, lead};
  size_t length = 0;
  char32_t code_point = 0;
  uint8_t low = 0x80;  // the bounds of the second byte: no overlong form, surrogate or value past U+10FFFF
  uint8_t high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code_point = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code_point = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code_point = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {};
  }
  for (size_t i = 1; i < length; ++i) {
    if (at + i >= bytes.size()) return {0, 0, true};
    const uint8_t next = bytes[at + i];
    if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF)) return {};
    code_point = (code_point << 6) | (next & 0x3F);
  }
  return {length, code_point};
}

// How many of the bytes are read as UTF-8: all of them, or (truncated) all but an incomplete
// sequence at the end; nothing when they are not UTF-8.
std::optional<size_t> Utf8Length(std::span<const uint8_t> bytes, bool truncated) {
  for (size_t at = 0; at < bytes.size();) {
    const Sequence sequence = SequenceAt(bytes, at);
    if (sequence.length == 0) {
      if (truncated && sequence.incomplete_at_end) return at;
      return std::nullopt;
    }
    at += sequence.length;
  }
  return bytes.size();
}

// Code points in, text out: line ends made LF, control characters dropped.
class TextWriter {
public:
  void Put(char32_t code_point) {
    const bool after_cr = std::exchange(after_cr_, code_point == '\r');
    if (code_point == '\r') {
      text_ += '\n';
    } else if (code_point == '\n') {
      if (!after_cr) text_ += '\n';
    } else if (code_point == '\t' || (code_point >= 0x20 && code_point < 0x7F) || code_point > 0x9F) {
      AppendUtf8(text_, code_point);
    }
  }
  std::string Take() { return std::move(text_); }

private:
  std::string text_;
  bool after_cr_ = false;
};

}  // namespace

void AppendUtf8(std::string& text, char32_t code_point) {
  if (code_point < 0x80) {
    text += static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    text += static_cast<char>(0xC0 | (code_point >> 6));
    text += static_cast<char>(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    text += static_cast<char>(0xE0 | (code_point >> 12));
    text += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (code_point & 0x3F));
  } else {
    text += static_cast<char>(0xF0 | (code_point >> 18));
    text += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
    text += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (code_point & 0x3F));
  }
}

std::string DecodeSkinText(std::span<const uint8_t> bytes, bool truncated) {
  TextWriter writer;
  if (const std::optional<size_t> length = Utf8Length(bytes, truncated)) {
    size_t at = bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF ? 3 : 0;
    while (at < *length) {
      const Sequence sequence = SequenceAt(bytes, at);
      writer.Put(sequence.code_point);
      at += sequence.length;
    }
  } else {
    for (const uint8_t byte : bytes) writer.Put(byte >= 0x80 && byte <= 0x9F ? kWindows1252High[byte - 0x80] : byte);
  }
  return writer.Take();
}

size_t CutAtCharacter(const std::string& text, size_t max_bytes) {
  if (text.size() <= max_bytes) return text.size();
  size_t end = max_bytes;
  // Back over continuation bytes to the lead byte of the character that would be split.
  while (end > 0 && (static_cast<uint8_t>(text[end]) & 0xC0) == 0x80) --end;
  return end;
}

}  // namespace skinslice::batch
