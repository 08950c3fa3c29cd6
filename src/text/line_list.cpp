/*
 * Collects lines in a vector and joins them in one string reserved at its final size.
 */
#include "text/line_list.h"

namespace skinslice {

void AppendLine(TStringDynArray& lines, const std::string& line) { lines.push_back(line); }

std::string JoinLines(const TStringDynArray& lines, const std::string& separator) {
  std::string text;
  if (lines.empty()) return text;
  // Safe from wrapping below zero only because the empty list has returned.
  size_t size = separator.size() * (lines.size() - 1);
  for (const std::string& line : lines) size += line.size();
  text.reserve(size);
  text += lines.front();
  for (size_t i = 1; i < lines.size(); ++i) {
    text += separator;
    text += lines[i];
  }
  return text;
}

}  // namespace skinslice
