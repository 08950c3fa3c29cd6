// Letter case of ASCII only: skins made on case-insensitive systems name their files GEN.BMP or
// Pledit.txt, and names are matched ignoring the case of A-Z and nothing else.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

namespace skinslice {

inline char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string AsciiLowerCase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = AsciiLower(c);
  return lower;
}

inline bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

}  // namespace skinslice
