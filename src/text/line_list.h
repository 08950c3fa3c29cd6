// Line lists: stylesheet lines are collected one by one and joined into one text.
#pragma once

#include <string>
#include <vector>

namespace skinslice {

using TStringDynArray = std::vector<std::string>;

// Adds line as the new last element.
void AppendLine(TStringDynArray& lines, const std::string& line);

// The elements in order with separator between neighbours only; an empty list gives "".
std::string JoinLines(const TStringDynArray& lines, const std::string& separator);

}  // namespace skinslice
