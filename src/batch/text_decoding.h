// The texts a skin's maker wrote (readme files and the like) as UTF-8 for pages and data: old
// skins' texts are mostly Windows-1252, newer ones UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace skinslice::batch {

// The bytes as UTF-8 text: read as UTF-8 when they are valid UTF-8 (a leading byte order mark
// dropped), otherwise as Windows-1252, whose five unassigned bytes (0x81 0x8D 0x8F 0x90 0x9D)
// become U+FFFD. CR LF and lone CR become LF; control characters other than tab and LF (C0, DEL
// and C1) are dropped. With truncated, the bytes are the first part of a longer file: an
// incomplete UTF-8 sequence at their end does not make them Windows-1252, and is left out.
std::string DecodeSkinText(std::span<const uint8_t> bytes, bool truncated = false);

// The longest start of text (UTF-8) that holds at most max_bytes and ends at a character
// boundary.
size_t CutAtCharacter(const std::string& text, size_t max_bytes);

// Appends code_point to text as UTF-8 (one to four bytes).
void AppendUtf8(std::string& text, char32_t code_point);

}  // namespace skinslice::batch
