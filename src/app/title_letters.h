// The 26 title letters of the gen sheet and their stylesheet.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/bitmap.h"

namespace skinslice {

class Conversion;

using TIntegerDynArray = std::vector<int32_t>;

// Finds the letters "a" to "z" of the 7-pixel letter row starting at row by its separator value
// (the pixel at column 0, fourth byte included), writes each letter of width above 0 as
// <row_name>_<letter>.png and appends the 26 widths. When the row ends before the 26th
// separator, the open letter ends at the sheet's edge and the later letters have width 0.
void CutLetterRow(Conversion& run, const TBitmap& sheet, int32_t row, const std::string& row_name,
                  TIntegerDynArray& widths);

// Warns when letters of the row (named e.g. "active") have width 0: a normal case, but one that
// usually means the skin's letter row is broken.
void WarnZeroWidthLetters(Conversion& run, const std::string& sheet_file, const std::string& row,
                          const TIntegerDynArray& widths);

// The 52 lines of the letter stylesheet for stem, joined with CR LF.
std::string LetterStylesText(const std::string& stem, const TIntegerDynArray& widths);

// Writes <stem>_l.css from the first 26 widths.
void WriteLetterStyles(Conversion& run, const std::string& stem, const TIntegerDynArray& widths);

}  // namespace skinslice
