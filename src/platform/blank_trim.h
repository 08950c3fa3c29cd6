// Trimming as the settings file and the stylesheet values need it: every byte from 0 to 32
// (space and the control characters) counts as blank.
#pragma once

#include <string_view>

namespace skinslice {

inline bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= 32; }

inline std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlankOrControl(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlankOrControl(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace skinslice
