// Reading UTF-8 from bytes that may not be UTF-8 (names from old archives and file systems).
#pragma once

#include <cstddef>
#include <string_view>

namespace skinslice {

// Length of the well-formed UTF-8 sequence at text[at] (1 to 4), or 0 when there is none there
// (RFC 3629: no overlong forms, no surrogates, nothing past U+10FFFF, nothing cut short).
size_t Utf8SequenceLength(std::string_view text, size_t at);

// The character of the well-formed sequence of length bytes at text[at].
char32_t DecodeUtf8Sequence(std::string_view text, size_t at, size_t length);

}  // namespace skinslice
