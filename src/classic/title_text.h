// The skin's name spelt in text.bmp cells, as the main window's song title shows it.
#pragma once

#include <string_view>
#include <vector>

namespace skinslice::classic {

// The cell (a kTextCells name: "a", "space", "a_ring"...) for one character. Letters are folded
// to lower case with their accents removed (Latin-1 Supplement and Latin Extended-A), except
// that Å, Ö and Ä keep cells of their own; < and { share the cell of [, > and } that of ];
// anything without a cell shows the space cell.
std::string_view TextCellFor(char32_t character);

// The first count characters of text (UTF-8; each byte outside a well-formed sequence is one
// character without a cell), padded with spaces to count cells.
std::vector<std::string_view> TextCells(std::string_view text, size_t count);

}  // namespace skinslice::classic
