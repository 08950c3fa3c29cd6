/*
 * Cuts a row of title letters at its separator pixels and builds the CSS that shows them.
 * CutLetterRow records one width per letter, even for a letter without a file, so position in the
 * vector identifies the letter. The warning and the stylesheet both rely on that order.
 */
#include "app/title_letters.h"

#include <algorithm>

#include "app/conversion.h"
#include "imaging/bitmap_ops.h"
#include "text/line_list.h"

namespace skinslice {
namespace {

constexpr int kLetterCount = 26;
constexpr int32_t kLetterHeight = 7;

}  // namespace

void CutLetterRow(Conversion& run, const TBitmap& sheet, int32_t row, const std::string& row_name,
                  TIntegerDynArray& widths) {
  const uint32_t separator = PixelAt(sheet, 0, row);
  const int32_t sheet_width = sheet.Width();
  // Column 0 is itself the separator, so the first letter starts after it.
  int32_t start = 1;
  for (int i = 0; i < kLetterCount; ++i) {
    const char letter = static_cast<char>('a' + i);
    // Never read at or past the right edge: a row that runs out of separators ends there.
    int32_t col = start < sheet_width ? start : sheet_width;
    while (col < sheet_width && PixelAt(sheet, col, row) != separator) ++col;
    // Once the row has run out, start is one past the sheet's width and the difference is -1,
    // which becomes 0. Two adjacent separators also give 0.
    const int32_t width = col - start > 0 ? col - start : 0;
    if (width > 0) {
      const TBitmap piece = CropBitmap(sheet, start, row, col, row + kLetterHeight);
      run.SavePiece(piece, row_name + "_" + letter + ".png");
    }
    widths.push_back(width);
    // Steps over the separator: with separators at 0, 6 and 12, "a" covers columns 1 to 5 and "b"
    // starts at 7.
    start = col + 1;
  }
}

std::string LetterStylesText(const std::string& stem, const TIntegerDynArray& widths) {
  TStringDynArray lines;
  const std::string skin = ".skin_" + stem;
  for (int i = 0; i < kLetterCount; ++i) {
    const std::string letter(1, static_cast<char>('a' + i));
    // at() throws std::out_of_range when there are fewer than 26 widths; further ones are ignored.
    AppendLine(lines, skin + "_l_" + letter + " { width: " + std::to_string(widths.at(static_cast<size_t>(i))) +
                          "px; height: 7px; background-image: url('gen_li_" + letter + ".png'); }");
    // Hovering swaps only the image, from the inactive to the active letter; width and height stay
    // from the rule above.
    AppendLine(lines, skin + ":hover > " + skin + "_t > " + skin + "_tc > " + skin + "_tcc  > " + skin + "_tccl > " +
                          skin + "_l_" + letter + " { background-image: url('gen_la_" + letter + ".png'); }");
  }
  return JoinLines(lines, "\r\n");
}

void WarnZeroWidthLetters(Conversion& run, const std::string& sheet_file, const std::string& row,
                          const TIntegerDynArray& widths) {
  const auto zero = std::count(widths.begin(), widths.end(), 0);
  if (zero == 0) return;
  run.Warn("zero-width-letters", sheet_file,
           std::to_string(zero) + " of the " + std::to_string(widths.size()) + " " + row +
               " title letters have width 0: the letter row runs out of separators");
}

void WriteLetterStyles(Conversion& run, const std::string& stem, const TIntegerDynArray& widths) {
  run.WriteText(stem + "_l.css", LetterStylesText(stem, widths));
}

}  // namespace skinslice
